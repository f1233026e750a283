#pragma once

#include "TestEnvironment.h"
#include "gui/app/WaitingTransfer.h"

#include <QApplication>
#include <QTest>

// QTEST_MAIN with the test process's own folders set up before the application object, and requests
// waited for as the program waits for them.
#define QUILLON_QTEST_MAIN(TestClass)                                                                        \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        SetUpTestEnvironment();                                                                              \
        QApplication app(argc, argv);                                                                        \
        TWindowTransferWaiter transfers;                                                                     \
        SetTransferWaiter(&transfers);                                                                       \
        TestClass test;                                                                                      \
        const int result = QTest::qExec(&test, argc, argv);                                                  \
        SetTransferWaiter(nullptr);                                                                          \
        return TestExitCode(result);                                                                         \
    }
