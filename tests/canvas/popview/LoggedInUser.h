#pragma once

#include <gtest/gtest.h>

namespace kxtest {

// A user logged in for the whole program: the shipped indicator definitions
// in the user's in-memory directory, where the definitions manager reads
// them, and the user's configuration in a temporary data directory.
class LoggedInUser : public testing::Environment
{
public:
    void SetUp() override;
};

} // namespace kxtest
