/*
 * Prepares the test environment before Qt starts, then maps gtest's result through TestExitCode.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SetUpTestEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return TestExitCode(RUN_ALL_TESTS());
}
