// The main of every test program: the test services installed once for the
// whole run and emptied before each test.

#include "support/Testservices.h"

#include <gtest/gtest.h>

namespace {

class ResetServices : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { praxel::test::TestServices().Reset(); }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    praxel::InstallServices(&praxel::test::TestServices());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetServices);
    return RUN_ALL_TESTS();
}
