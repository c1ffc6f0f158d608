#include "QtTestSupport.h"
#include "base/ErrorWithChoice.h"
#include "platform/ErrorBox.h"
#include "platform/HiddenList.h"
#include "platform/KeptFileDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <unistd.h>

using tarnwick::testing::readBytes;
using tarnwick::testing::typeAndAccept;
using tarnwick::testing::typedName;
using tarnwick::testing::whenModal;
using tarnwick::testing::writeBytes;

namespace {

} // namespace

class PlatformDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void applicationTitleFollowsTheExecutableName_data();
    void applicationTitleFollowsTheExecutableName();
    void guardedShowsWhatAHandlerThrows_data();
    void guardedShowsWhatAHandlerThrows();
    void guardedOffersAnErrorsChoice_data();
    void guardedOffersAnErrorsChoice();
    void markHiddenAddsTheNameOnce_data();
    void markHiddenAddsTheNameOnce();
    void markHiddenNeverWritesThroughALink();
    void nameFiltersShowDescriptionsAndMatchPatterns_data();
    void nameFiltersShowDescriptionsAndMatchPatterns();
    void fileDialogKeepsNameAndFilterBetweenShowings();
    void cancelledDialogReturnsNothing();
    void saveSuffixFollowsTheKindPicked();
    void acceptingLeavesNoCompletionListOnScreen();
};

void PlatformDialogsTest::applicationTitleFollowsTheExecutableName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::addRow("plain") << "tarnwick"
                           << "Tarnwick";
    QTest::addRow("upper case with extension") << "TARNWICK.EXE"
                                               << "Tarnwick";
    QTest::addRow("up to the first dot") << "my.Tool.bin"
                                         << "My";
    QTest::addRow("mixed case") << "xPLOT"
                                << "Xplot";
}

void PlatformDialogsTest::applicationTitleFollowsTheExecutableName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(tarnwick::applicationTitle(fileName), title);
}

void PlatformDialogsTest::guardedShowsWhatAHandlerThrows_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addRow("full stop added") << "Cannot open file \"/a/<b>.csv\". No such file or directory"
                                     << "Cannot open file \"/a/<b>.csv\". No such file or directory.";
    QTest::addRow("none after a bracket") << "List index out of bounds (3)"
                                          << "List index out of bounds (3)";
    const QString huge = QStringLiteral("'") + QString(5000, QLatin1Char('9'));
    QTest::addRow("huge message cut short")
        << huge + QStringLiteral("' is not a valid integer value") << huge.left(2000) + QStringLiteral("...");
}

void PlatformDialogsTest::guardedShowsWhatAHandlerThrows()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QWidget window;
    window.show();
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    const auto handled = whenModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        icon = box.icon();
        buttons = static_cast<int>(box.buttons().size());
        QCOMPARE(box.textFormat(), Qt::PlainText);
        box.button(QMessageBox::Ok)->click();
    });
    bool after = false;
    tarnwick::guarded(&window, [&] {
        throw std::runtime_error(message.toStdString());
        after = true;
    });
    QVERIFY(*handled);
    QVERIFY(!after);
    QCOMPARE(text, shown);
    QCOMPARE(title, tarnwick::applicationTitle());
    QCOMPARE(title, QStringLiteral("Platform_dialogs_tests"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

void PlatformDialogsTest::guardedOffersAnErrorsChoice_data()
{
    QTest::addColumn<QString>("answer"); // a button's text, or a key
    QTest::addColumn<bool>("taken");
    QTest::addRow("OK") << "OK" << false;
    QTest::addRow("Enter keeps to OK") << "Enter" << false;
    QTest::addRow("Escape keeps to OK") << "Escape" << false;
    QTest::addRow("the choice") << "Chart the Rest" << true;
}

void PlatformDialogsTest::guardedOffersAnErrorsChoice()
{
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    QWidget window;
    window.show();
    QStringList buttons;
    const auto handled = whenModal<QMessageBox>([&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            buttons << button->text().remove('&');
        if (answer == "Enter" || answer == "Escape") {
            QTest::keyClick(&box, answer == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box.buttons()) {
            if (button->text().remove('&') == answer)
                button->click();
        }
    });
    bool accepted = false;
    tarnwick::guarded(&window, [&] {
        throw tarnwick::ErrorWithChoice(
            "a.csv, line 3: List index out of bounds (1)", "Chart the Rest", [&] { accepted = true; });
    });
    QVERIFY(*handled);
    buttons.sort();
    QCOMPARE(buttons, (QStringList { "Chart the Rest", "OK" }));
    QCOMPARE(accepted, taken);

    // What the choice itself throws is shown the same way.
    if (taken) {
        QString second;
        std::shared_ptr<bool> secondShown;
        const auto first = whenModal<QMessageBox>([&](QMessageBox& box) {
            secondShown = whenModal<QMessageBox>([&](QMessageBox& next) {
                second = next.text();
                next.button(QMessageBox::Ok)->click();
            });
            for (QAbstractButton* button : box.buttons()) {
                if (button->text().remove('&') == "Chart the Rest")
                    button->click();
            }
        });
        tarnwick::guarded(&window, [&] {
            throw tarnwick::ErrorWithChoice(
                "first", "Chart the Rest", [] { throw tarnwick::Error("second"); });
        });
        QVERIFY(*first);
        QVERIFY(secondShown && *secondShown);
        QCOMPARE(second, QString("second."));
    }
}

void PlatformDialogsTest::markHiddenAddsTheNameOnce_data()
{
    QTest::addColumn<bool>("listExists");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addRow("no list yet") << false << ""
                                 << "js\n";
    QTest::addRow("other names") << true << "photos\n"
                                 << "photos\njs\n";
    QTest::addRow("last line unended") << true << "photos"
                                       << "photos\njs\n";
    QTest::addRow("already listed") << true << "a\njs\nb\n"
                                    << "a\njs\nb\n";
    QTest::addRow("listed with CR LF") << true << "js\r\n"
                                       << "js\r\n";
    QTest::addRow("only a longer name") << true << "jsx\n"
                                        << "jsx\njs\n";
}

void PlatformDialogsTest::markHiddenAddsTheNameOnce()
{
    QFETCH(bool, listExists);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral(".hidden"));
    if (listExists)
        writeBytes(list, before.toStdString());
    tarnwick::markHidden(folder.path().toStdString(), "js");
    QCOMPARE(QString::fromStdString(readBytes(list)), after);
    tarnwick::markHidden(folder.path().toStdString(), "js");
    QCOMPARE(QString::fromStdString(readBytes(list)), after);
}

void PlatformDialogsTest::markHiddenNeverWritesThroughALink()
{
    QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral(".hidden"));
    const QString target = folder.filePath(QStringLiteral("notes.txt"));
    writeBytes(target, "my notes");

    QVERIFY(QFile::link(target, list));
    tarnwick::markHidden(folder.path().toStdString(), "js");
    QCOMPARE(readBytes(target), std::string("my notes"));

    // Dangling, the link creates nothing where it points.
    const QString nowhere = folder.filePath(QStringLiteral("nowhere"));
    QVERIFY(QFile::remove(list));
    QVERIFY(QFile::link(nowhere, list));
    tarnwick::markHidden(folder.path().toStdString(), "js");
    QVERIFY(!QFileInfo::exists(nowhere));

    // A second name of the user's file is no list of ours either.
    QVERIFY(QFile::remove(list));
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(list).constData()), 0);
    tarnwick::markHidden(folder.path().toStdString(), "js");
    QCOMPARE(readBytes(target), std::string("my notes"));
}

void PlatformDialogsTest::nameFiltersShowDescriptionsAndMatchPatterns_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::addRow("open") << "CVS files (*.csv)|*.csv|All files (*.*)|*.*"
                          << QStringList { "CVS files (*.csv) (*.csv)", "All files (*.*) (*)" };
    QTest::addRow("save, with the trailing blank")
        << "CVS files (*.csv)|*.csv|Text files (*.txt) |*.txt|All files (*.*)|*.*"
        << QStringList { "CVS files (*.csv) (*.csv)", "Text files (*.txt)  (*.txt)", "All files (*.*) (*)" };
    QTest::addRow("several patterns") << "Pictures|*.jpg;*.png" << QStringList { "Pictures (*.jpg *.png)" };
    QTest::addRow("description without pattern") << "Logs|*.csv|Odd" << QStringList { "Logs (*.csv)" };
}

void PlatformDialogsTest::nameFiltersShowDescriptionsAndMatchPatterns()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(tarnwick::KeptFileDialog::nameFiltersFor(filter.toStdString()), nameFilters);
}

void PlatformDialogsTest::fileDialogKeepsNameAndFilterBetweenShowings()
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("LOG0001"));
    writeBytes(log, "no dot in this name\n");
    tarnwick::KeptFileDialog dialog(nullptr, QFileDialog::AcceptOpen, QStringLiteral("csv"));
    const std::string filter = "CVS files (*.csv)|*.csv|All files (*.*)|*.*";
    dialog.setFilter(filter);

    QStringList shownFilters;
    QStringList modelFilters;
    auto handled = whenModal<QFileDialog>([&](QFileDialog& shown) {
        const auto* combo = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; combo && i < combo->count(); ++i)
            shownFilters << combo->itemText(i);
        shown.selectNameFilter(dialog.nameFilters().at(1));
        if (const auto* model = shown.findChild<QFileSystemModel*>())
            modelFilters = model->nameFilters();
        typeAndAccept(shown, log);
    });
    const auto chosen = dialog.execute();
    QVERIFY(*handled);
    QCOMPARE(shownFilters, (QStringList { "CVS files (*.csv)", "All files (*.*)" }));
    // "All files (*.*)" lists every file, also a log whose name has no dot.
    QCOMPARE(modelFilters, QStringList { "*" });
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), log);
    QCOMPARE(dialog.filterIndex(), 1);

    // Setting the same filter again, as Open does before every showing, keeps the choice,
    // and the next showing starts with the chosen file.
    dialog.setFilter(filter);
    QString startName;
    QString startFilter;
    handled = whenModal<QFileDialog>([&](QFileDialog& shown) {
        startName = shown.directory().filePath(typedName(shown));
        startFilter = shown.selectedNameFilter();
        shown.reject();
    });
    QVERIFY(!dialog.execute().has_value());
    QVERIFY(*handled);
    QCOMPARE(startName, log);
    QCOMPARE(startFilter, QStringLiteral("All files (*.*)"));

    // A typed name without suffix that names no file gets the default one.
    handled = whenModal<QFileDialog>(
        [&](QFileDialog& shown) { typeAndAccept(shown, folder.filePath("LOG0002")); });
    QCOMPARE(QString::fromStdString(dialog.execute().value_or("")), folder.filePath("LOG0002.csv"));
    QVERIFY(*handled);
}

void PlatformDialogsTest::cancelledDialogReturnsNothing()
{
    tarnwick::KeptFileDialog dialog(nullptr, QFileDialog::AcceptSave, QStringLiteral("jpg"));
    dialog.setFileName(QStringLiteral("Battery-Volts.jpg"));
    const auto handled = whenModal<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
    QVERIFY(!dialog.execute().has_value());
    QVERIFY(*handled);
    QCOMPARE(dialog.fileName(), QStringLiteral("Battery-Volts.jpg"));
}

void PlatformDialogsTest::saveSuffixFollowsTheKindPicked()
{
    QTemporaryDir folder;
    tarnwick::KeptFileDialog dialog(nullptr, QFileDialog::AcceptSave, QStringLiteral("jpg"));
    dialog.setFilter("Jpeg Image (*.jpg)|*.jpg|PNG Image (*.png)|*.png|All files (*.*)|*.*");
    const auto pick = [](QFileDialog& shown, int index) {
        auto* combo = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(combo);
        combo->setCurrentIndex(index);
        emit combo->activated(index); // as a click on the entry does
    };
    const auto save = [&](const QString& typed, int kind) {
        const auto handled = whenModal<QFileDialog>([&](QFileDialog& shown) {
            if (kind >= 0)
                pick(shown, kind);
            typeAndAccept(shown, folder.filePath(typed));
        });
        const QString chosen = QString::fromStdString(dialog.execute().value_or(""));
        return *handled ? chosen.mid(folder.path().size() + 1) : QStringLiteral("<not shown>");
    };
    QCOMPARE(save("chart", -1), QStringLiteral("chart.jpg"));
    QCOMPARE(save("chart", 1), QStringLiteral("chart.png"));
    // Picked last time, PNG is picked again at the next showing, suffix included.
    QCOMPARE(save("again", -1), QStringLiteral("again.png"));
    // A typed suffix stands; a kind without one falls back to the dialog's own.
    QCOMPARE(save("typed.jpg", -1), QStringLiteral("typed.jpg"));
    QCOMPARE(save("any", 2), QStringLiteral("any.jpg"));
    QCOMPARE(save("back", 0), QStringLiteral("back.jpg"));
}

void PlatformDialogsTest::acceptingLeavesNoCompletionListOnScreen()
{
    QTemporaryDir folder;
    writeBytes(folder.filePath(QStringLiteral("LOG0001.csv")), "x\n");
    writeBytes(folder.filePath(QStringLiteral("LOG0002.csv")), "x\n");
    tarnwick::KeptFileDialog dialog(nullptr, QFileDialog::AcceptOpen, QStringLiteral("csv"));
    dialog.setFilter("CVS files (*.csv)|*.csv");
    dialog.setFileName(folder.filePath(QStringLiteral("LOG0001.csv")));
    bool listShown = false;
    QCompleter* completer = nullptr;
    const auto handled = whenModal<QFileDialog>([&](QFileDialog& shown) {
        auto* edit = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        completer = edit ? edit->completer() : nullptr;
        if (!completer)
            return shown.reject();
        // Typing a path opens the list; Enter then accepts the dialog with it still up.
        edit->setFocus();
        completer->setCompletionPrefix(folder.filePath(QStringLiteral("LOG")));
        completer->complete();
        QTest::qWait(50);
        listShown = completer->popup()->isVisible();
        typeAndAccept(shown, folder.filePath(QStringLiteral("LOG0001.csv")));
    });
    QVERIFY(dialog.execute().has_value());
    QVERIFY(*handled);
    QVERIFY(completer);
    if (!listShown)
        QSKIP("the completion list did not open here");
    QVERIFY(!completer->popup()->isVisible());
}

QTEST_MAIN(PlatformDialogsTest)
#include "PlatformDialogsTest.moc"
