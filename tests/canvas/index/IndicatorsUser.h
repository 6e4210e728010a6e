#pragma once

#include <gtest/gtest.h>

#include <QString>

namespace kxtest {

// A user logged in for the whole program over a temporary data folder: the
// shipped indicator definitions and the fixture definitions of trade panes
// in the user's in-memory directory, where the definitions manager reads
// them, and the user's configuration in the data folder.
class IndicatorsUser : public testing::Environment
{
public:
    void SetUp() override;

    // The user's index_user.xml.
    static QString userFile();
};

} // namespace kxtest
