// Tarnwick: plots the CSV logs of a battery voltage logger.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "chart/Resource.h"
#include "platform/BrowserView.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char* argv[])
{
    tarnwick::BrowserView::prepareApplication();
    QApplication application(argc, argv);
    application.setDesktopFileName(QStringLiteral("tarnwick"));
    const std::string_view icon = tarnwick::findResource("MAINICON");
    QPixmap iconPicture;
    iconPicture.loadFromData(reinterpret_cast<const uchar*>(icon.data()), static_cast<uint>(icon.size()));
    application.setWindowIcon(QIcon(iconPicture));

    tarnwick::TForm1 Form1(tarnwick::programFolder());
    tarnwick::TForm2 Form2(&Form1);
    Form1.setAboutBox(&Form2);
    Form1.showCentred();
    return application.exec();
}
