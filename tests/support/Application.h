#pragma once
// The widget application of a test program, made on first use.

class QApplication;

namespace praxel::test {

QApplication& TestApplication();

}  // namespace praxel::test
