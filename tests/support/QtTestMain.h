#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>

// QTEST_MAIN with the test process's own folders set up before the application object.
#define QUILLON_QTEST_MAIN(TestClass)                                                                        \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        SetUpTestEnvironment();                                                                              \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        return TestExitCode(QTest::qExec(&test, argc, argv));                                                \
    }
