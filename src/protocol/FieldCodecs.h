#pragma once

#include <string>
#include <vector>

#include "protocol/BytePrimitives.h"
#include "protocol/QuoterParams.h"

// Field codecs of the quote and login messages.
//
// Writers resize the vector to end exactly behind the field (cutting off
// whatever stood there), so a payload written at pos leaves the vector
// pos + payload size long.
//
// Readers are the tolerant readers of the quote messages: a number or count
// for which fewer than 4 bytes remain (a byte for which none remains) is
// skipped, keeping the target's value and the position. A text whose count
// reaches past the payload, or a list whose count exceeds the bytes that
// remain, cannot be skipped sensibly and refuses the message: the reader
// returns kBadPosition, and so does every reader given kBadPosition.
namespace net {
namespace protocal {

int writeByteField(std::vector<unsigned char> &out, int pos, unsigned char value);
int writeIntField(std::vector<unsigned char> &out, int pos, int value);
int writeTextField(std::vector<unsigned char> &out, int pos, const std::string &value);
int writeTextListField(std::vector<unsigned char> &out, int pos, const std::vector<std::string> &value);
int writeRecord(std::vector<unsigned char> &out, int pos, const QuoterStocklyParam &param);
int writeRecord(std::vector<unsigned char> &out, int pos, const QuoterDailyParam &param);
int writeRecord(std::vector<unsigned char> &out, int pos, const QuoterKeyFrameParam &param);

int readByteField(const std::vector<unsigned char> &in, int pos, unsigned char &value);
int readIntField(const std::vector<unsigned char> &in, int pos, int &value);
int readTextField(const std::vector<unsigned char> &in, int pos, std::string &value);
int readTextListField(const std::vector<unsigned char> &in, int pos, std::vector<std::string> &value);
int readRecord(const std::vector<unsigned char> &in, int pos, QuoterStocklyParam &param);
int readRecord(const std::vector<unsigned char> &in, int pos, QuoterDailyParam &param);
int readRecord(const std::vector<unsigned char> &in, int pos, QuoterKeyFrameParam &param);

} // namespace protocal
} // namespace net
