// Where a program finds its data (tables, icons, help books): beside it in a build tree, under
// share/veltano once installed.

#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veltano;

TEST(Paths, BuildTreeAndInstalledTreeFindTheirData) {
    QTemporaryDir root;
    const QString r = QDir(root.path()).canonicalPath();
    struct Case {
        const char* program; // folder of the executable
        const char* data;    // where its data lies
    };
    const Case cases[] = {
        {"build/app", "build/resources"},           // build/app/veltano
        {"build/core/ui/tests", "build/resources"}, // a test suite three folders down
        {"usr/bin", "usr/share/veltano"},           // installed
        {"opt/veltano", "opt/veltano/resources"},   // unpacked beside the program
    };
    for (const auto& c : cases) {
        const QString data = r + "/" + c.data;
        ASSERT_TRUE(QDir().mkpath(data + "/tables"));
        ASSERT_TRUE(QDir().mkpath(r + "/" + c.program));
        EXPECT_EQ(Paths::resourcesDirectoryFor(r + "/" + c.program), data) << c.program;
        ASSERT_TRUE(QDir(data).removeRecursively());
    }
}
