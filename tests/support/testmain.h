#pragma once

// QTEST_MAIN for the system's tests: the test runs inside our application object, titled as the
// program titles it, so that boxes, key preview and errors escaping handlers behave as they do
// in the program.

#include "platform/application.h"

#include <QTest>

#define PARVELO_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char** argv)                                                            \
    {                                                                                          \
        platform::Application application(argc, argv);                                        \
        application.SetTitle("Parvelo");                                                       \
        TestClass test;                                                                        \
        return QTest::qExec(&test, argc, argv);                                                \
    }
