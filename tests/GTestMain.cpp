// The tests' main: GoogleTest's own, except that a program whose tests passed but skipped some
// ends with 77, which CTest then reports as skipped rather than passed.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
    return result;
}
