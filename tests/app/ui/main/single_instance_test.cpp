/*
 * Checks the single-instance guard built on a local socket. The first guard listens and reports
 * Loaded. A later guard on the same path fails to load and makes the first one emit
 * ActivationRequested, while any other message is dropped and its connection closed. The tests
 * also cover a leftover file at the socket path and how long program folders map to a short,
 * stable path.
 */
#include <QLocalSocket>

#include <gtest/gtest.h>

#include "app/ui/main/single_instance.h"
#include "platform/files/tag_line_file.h"
#include "app/ui/ui_test_support.h"

namespace {

TEST(SingleInstance, SecondGuardSignalsTheFirst) {
    App();
    TempFolder folder;
    const QString path =
        TOnlyOpenOnce::SocketPathFor(QString::fromStdString(folder.path().string()), "TARVOLEN");
    TOnlyOpenOnce first(path);
    int activations = 0;
    QObject::connect(&first, &TOnlyOpenOnce::ActivationRequested, [&] { ++activations; });
    ASSERT_TRUE(first.Loaded());

    // Anything but the one message is dropped.
    QLocalSocket stranger;
    stranger.connectToServer(path);
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("shutdown please");
    stranger.flush();
    // The guard closes the stranger's connection instead of counting its message as an activation.
    EXPECT_TRUE(WaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(activations, 0);

    TOnlyOpenOnce second(path);
    EXPECT_FALSE(second.Loaded());
    EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
}

TEST(SingleInstance, StaleSocketFromACrashIsReplaced) {
    App();
    TempFolder folder;
    // The path is built directly, not through SocketPathFor, so the leftover file written next
    // sits exactly where the guard will listen.
    const QString path = QString::fromStdString((folder.path() / "TARVOLEN").string());
    platform::SaveStringToFile(folder.path() / "TARVOLEN", "left over");
    TOnlyOpenOnce guard(path);
    EXPECT_TRUE(guard.Loaded());
    TOnlyOpenOnce later(path);
    EXPECT_FALSE(later.Loaded());
}

TEST(SingleInstance, LongProgramFoldersUseAPrivateShortPath) {
    const QString longFolder = "/" + QString(150, 'x');
    const QString path = TOnlyOpenOnce::SocketPathFor(longFolder, "TARVOLEN");
    // At most 107 bytes keeps the path within the usual Unix socket path limit; the second call
    // checks that the short path is the same each time.
    EXPECT_LE(path.toUtf8().size(), 107);
    EXPECT_EQ(path, TOnlyOpenOnce::SocketPathFor(longFolder, "TARVOLEN"));
    EXPECT_EQ(TOnlyOpenOnce::SocketPathFor("/home/u/.local/share/Tarvolen", "TARVOLEN"),
              "/home/u/.local/share/Tarvolen/TARVOLEN");
}

}  // namespace
