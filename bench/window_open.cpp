// Opens each LOG in turn in one window through File > Open, as a user would one after the
// other, and prints each outcome, its times and memory; then, if asked, a picture of the
// whole window.
//
//   window_open LOG [LOG...] [--picture PNG]
#include "ProcessMemory.h"
#include "WindowDriver.h"
#include "platform/BrowserView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::bench {
namespace {

namespace fs = std::filesystem;

int openEach(const std::vector<std::string>& logs, const QString& picture)
{
    MemorySampler sampler;
    Window window;
    bool drawn = true;
    for (const std::string& log : logs) {
        const double before = ownRss();
        const Outcome outcome = openThroughMenu(*window.form, sampler, log, 600000);
        std::printf("%s (%.1f MB), program at %.0f MB RSS before the Open\n", log.c_str(),
            static_cast<double>(fs::file_size(log)) / kMB, before / kMB);
        printOutcome(outcome);
        std::printf("  status line    %s\n", qPrintable(window.form->statusLine()));
        drawn = outcome.drawn;
    }
    if (!picture.isEmpty()) {
        // The view paints asynchronously: give the drawn frame time to reach the window.
        QTest::qWait(500);
        if (!window.form->grab().save(picture, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
            return 1;
        }
        std::printf("  picture        %s\n", qPrintable(picture));
    }
    return drawn ? 0 : 1;
}

} // namespace
} // namespace tarnwick::bench

int main(int argc, char* argv[])
{
    using namespace tarnwick;
    using namespace tarnwick::bench;
    BrowserView::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop trash and the like of this run, not the user's.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

    // Named in full now: the window makes its program folder the current one.
    std::vector<std::string> logs;
    QString picture;
    const QStringList args = application.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--picture") && i + 1 < args.size())
            picture = QFileInfo(args[++i]).absoluteFilePath();
        else
            logs.push_back(QFileInfo(args[i]).absoluteFilePath().toStdString());
    }
    if (logs.empty()) {
        std::fprintf(stderr, "usage: window_open LOG [LOG...] [--picture PNG]\n");
        return 2;
    }
    return openEach(logs, picture);
}
