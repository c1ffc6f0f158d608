// Tarnwick: plots the CSV logs of a battery voltage logger.
#include "app/OutsideLogs.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "base/Resource.h"
#include "platform/BrowserView.h"
#include "platform/ErrorBox.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>

int main(int argc, char* argv[])
{
    tarnwick::BrowserView::prepareApplication();
    QApplication application(argc, argv);
    application.setDesktopFileName(QStringLiteral("tarnwick"));
    // Where QSettings keeps the panel's place and the battery kind: ~/.config/Tarnwick/Tarnwick.conf.
    application.setOrganizationName(QStringLiteral("Tarnwick"));
    application.setApplicationName(QStringLiteral("Tarnwick"));
    // Made absolute now: the window moves the current directory to the program folder.
    const QStringList logs = tarnwick::logsOnCommandLine(application.arguments(), QDir::currentPath());

    // The js folder belongs to one running program: a later start from the same folder
    // hands its logs over and ends before it touches anything.
    const std::string folder = tarnwick::programFolder();
    tarnwick::SingleInstance instance(folder);
    switch (instance.start(logs)) {
    case tarnwick::SingleInstance::Start::HandedOver:
        return 0;
    case tarnwick::SingleInstance::Start::NoAnswer:
        tarnwick::showErrorBox(nullptr,
            tarnwick::applicationTitle().toStdString() + " is already running from \"" + folder
                + "\" but does not answer");
        return 1;
    case tarnwick::SingleInstance::Start::First:
    case tarnwick::SingleInstance::Start::Unguarded:
        break;
    }

    const std::string_view icon = tarnwick::findResource("MAINICON");
    QPixmap iconPicture;
    iconPicture.loadFromData(reinterpret_cast<const uchar*>(icon.data()), static_cast<uint>(icon.size()));
    application.setWindowIcon(QIcon(iconPicture));

    tarnwick::TForm1 Form1(folder);
    tarnwick::TForm2 Form2(&Form1);
    Form1.setAboutBox(&Form2);
    QObject::connect(
        &instance, &tarnwick::SingleInstance::logsHandedOver, &Form1, &tarnwick::TForm1::logsHandedOver);
    Form1.showCentred();
    Form1.chartLogs(logs);
    return application.exec();
}
