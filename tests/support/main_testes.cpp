#include <gtest/gtest.h>
#include <QApplication>

// Every test binary runs inside a QApplication on the offscreen platform, so that windows can be
// created and keys pressed without a display; the tests of what an X server does, or of several
// screens, choose theirs.
int main(int argc, char** argv) {
    const QString plataforma = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (plataforma != "xcb" && !plataforma.startsWith("offscreen:")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication aplicacao(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
