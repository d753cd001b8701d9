#pragma once

// A dialog's control found by its object name; a missing one fails the test.

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace praxel::test {

template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        ADD_FAILURE() << "no control " << name;
    return child;
}

}  // namespace praxel::test
