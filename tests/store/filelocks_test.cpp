// A library on a file system that keeps no file locks (some network shares):
// opening it says so, instead of sending the user looking for another user.
// This program plays such a file system by failing its own lock calls.

#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Library.h"
#include "support/Testservices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

bool locksRefused = false;

bool IsLockCall(int command)
{
    return command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK || command == F_SETLK ||
           command == F_SETLKW || command == F_GETLK;
}

}  // namespace

// Every fcntl call of this program comes here first.
extern "C" int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (locksRefused && IsLockCall(command)) {
        errno = ENOLCK;
        return -1;
    }
    using Fcntl = int (*)(int, int, ...);
    static const auto real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
    return real(fd, command, argument);
}

namespace praxel {
namespace {

constexpr int32_t Edit = 0x12;
constexpr int32_t Use = 0x42;

TEST(FileLocks, ALibraryWhereFilesCannotBeLockedSaysSo)
{
    test::TempLibrary library;
    test::TTestServices& services = test::TestServices();
    {
        TTreeNodes tree;
        tree.Add("A")->SetImages(10, 11);
        TWordDocumentDbc writer(library.source, &tree, Edit);
        ASSERT_TRUE(writer.SaveTree());
    }

    locksRefused = true;
    TTreeNodes view;
    TWordDocumentDbc dbc;
    dbc.Attach(library.source, &view);
    EXPECT_FALSE(dbc.OpenLibrary(library.source, Edit));
    EXPECT_FALSE(dbc.OpenLibrary(library.source, Use));
    locksRefused = false;
    EXPECT_EQ(services.Texts(), QStringList(2, "该标书库所在文件夹的文件系统不能锁定文件！"));
    EXPECT_EQ(view.TopCount(), 0);

    EXPECT_TRUE(dbc.OpenLibrary(library.source, Use)) << "the same library where locks work";
    EXPECT_EQ(view.TopCount(), 1);
}

}  // namespace
}  // namespace praxel
