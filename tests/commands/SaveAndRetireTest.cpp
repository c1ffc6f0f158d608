#include "CommandsTest.h"
#include "ImmutableFolder.h"
#include "commands/LogCommands.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr const char* kSaveFilter = "CVS files (*.csv)|*.csv|Text files (*.txt) |*.txt|All files (*.*)|*.*";
constexpr tarnwick::LocalDate kSaveDay { 2021, 3, 15 };

class SaveAndRetireTest : public CommandsTest {
protected:
    // The log named by CurrentLogFile, as Open leaves it.
    std::string current(const std::string& path, const std::string& content = kLogA)
    {
        writeFile(path, content);
        state_ = { path, "21/02/2020", "134501" };
        desktop_.statusLine = path;
        return path;
    }

    std::string moved(const std::string& path) const { return path + " (Moved to Recycle Bin)"; }

    std::vector<std::string> filesIn(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The log stayed, nothing reached the trash or stayed behind in the program folder.
    void expectLogUntouched(const std::string& path, const std::string& content = kLogA)
    {
        EXPECT_EQ(readFile(path), content);
        EXPECT_TRUE(trashed().empty());
        EXPECT_EQ(desktop_.statusLine, path);
    }
};

TEST(CopyNameTest, DefaultCopyNameAndQuestion)
{
    struct Case {
        tarnwick::RunState state;
        tarnwick::LocalDate today;
        const char* name;
    };
    const Case cases[] = {
        { { "/media/card/LOG0001.CSV", "15/03/2021", "134501" }, { 2021, 3, 15 },
            "20210315-134501-LOG0001.CSV" },
        { { "/media/card/LOG0001.CSV", "", "" }, { 2021, 3, 15 }, "20210315--LOG0001.CSV" },
        { { "/opt/Tarnwick/js/New.csv", "01/02/2020", "905" }, { 2024, 1, 5 }, "20240105-905-New.csv" },
        { { "/media/my card/LOG 2+3.csv", "", "080900" }, { 999, 12, 31 }, "09991231-080900-LOG 2+3.csv" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnwick::defaultCopyName(c.state, c.today), c.name);

    const tarnwick::RunState state { "/media/my card/LOG 0001+.CSV", "", "" };
    EXPECT_EQ(
        tarnwick::moveQuestion(state), "Move '/media/my card/LOG 0001+.CSV' from SD card to Recycle Bin?");
}

TEST_F(SaveAndRetireTest, SaveAsCopiesTheLogAndThenAsks)
{
    const std::string path = current((card_ / "LOG 0001+.CSV").string());
    const fs::path copies = base_ / "my copies";
    fs::create_directories(copies);
    desktop_.saveAnswer = (copies / "20210315-134501-LOG 0001+.CSV").string();
    tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);

    ASSERT_EQ(desktop_.saveDialogs.size(), 1u);
    EXPECT_EQ(desktop_.saveDialogs[0].first, kSaveFilter);
    EXPECT_EQ(desktop_.saveDialogs[0].second, "20210315-134501-LOG 0001+.CSV");
    EXPECT_EQ(readFile(*desktop_.saveAnswer), kLogA);
    EXPECT_EQ(
        desktop_.questions, std::vector<std::string> { "Move '" + path + "' from SD card to Recycle Bin?" });
    // No: the copy stays, the log too.
    expectLogUntouched(path);
    EXPECT_TRUE(desktop_.errors.empty());
    EXPECT_EQ(filesIn(copies), std::vector<std::string> { "20210315-134501-LOG 0001+.CSV" });
}

TEST_F(SaveAndRetireTest, SaveAsReplacesAnExistingFileWhole)
{
    const std::string path = current((card_ / "LOG0001.CSV").string());
    const fs::path copies = base_ / "copies";
    fs::create_directories(copies);
    writeFile(copies / "old.csv", std::string(100000, 'x'));
    desktop_.saveAnswer = (copies / "old.csv").string();
    tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);
    EXPECT_EQ(readFile(copies / "old.csv"), kLogA);
    EXPECT_EQ(filesIn(copies), std::vector<std::string> { "old.csv" });

    // A link chosen in the dialog: the file it points to gets the copy, the link stays.
    writeFile(copies / "target.csv", "before");
    fs::create_symlink(copies / "target.csv", copies / "link.csv");
    desktop_.saveAnswer = (copies / "link.csv").string();
    tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);
    EXPECT_TRUE(fs::is_symlink(copies / "link.csv"));
    EXPECT_EQ(readFile(copies / "target.csv"), kLogA);
    EXPECT_EQ(filesIn(copies), (std::vector<std::string> { "link.csv", "old.csv", "target.csv" }));
    EXPECT_EQ(desktop_.questions.size(), 2u);
    EXPECT_EQ(readFile(path), kLogA);
}

TEST_F(SaveAndRetireTest, SaveAsOntoTheLogItselfLeavesItWhole)
{
    const std::string path = current((card_ / "LOG0001.CSV").string());
    fs::create_directory_symlink(card_, base_ / "card link");
    // Named otherwise, through a link too: still the log, so nothing was copied and the
    // log is not offered for the trash (a Yes would leave no copy but the trash's).
    desktop_.answerYes = true;
    for (const fs::path& chosen : { card_ / "." / "LOG0001.CSV", base_ / "card link" / "LOG0001.CSV" }) {
        desktop_.saveAnswer = chosen.string();
        tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);
    }
    EXPECT_TRUE(desktop_.errors.empty());
    EXPECT_TRUE(desktop_.questions.empty());
    EXPECT_TRUE(desktop_.trashRequests.empty());
    EXPECT_EQ(readFile(path), kLogA);
    EXPECT_EQ(filesIn(card_), std::vector<std::string> { "LOG0001.CSV" });
}

TEST_F(SaveAndRetireTest, SaveAsThatCannotCopyReportsItAndDoesNotOfferTheMove)
{
    fs::create_directories(base_ / "copies" / "a folder.csv");
    struct Case {
        fs::path chosen;
        bool logMissing;
        std::string message;
    };
    const std::string path = (card_ / "LOG0001.CSV").string();
    const Case cases[] = {
        { base_ / "no such folder" / "copy.csv", false,
            "Cannot create file \"%s\". No such file or directory" },
        { base_ / "copies" / "a folder.csv", false, "Cannot create file \"%s\". Is a directory" },
        { base_ / "copies" / "copy.csv", true,
            "Cannot open file \"" + path + "\". No such file or directory" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.string());
        ScriptedDesktop desktop(trash_);
        current(path);
        if (c.logMissing)
            fs::remove(path);
        desktop.saveAnswer = c.chosen.string();
        desktop.answerYes = true;
        tarnwick::saveLogAs(program_, state_, desktop, kSaveDay);

        std::string message = c.message;
        if (const auto at = message.find("%s"); at != std::string::npos)
            message.replace(at, 2, c.chosen.string());
        EXPECT_EQ(desktop.errors, std::vector<std::string> { message });
        EXPECT_TRUE(desktop.questions.empty());
        EXPECT_TRUE(desktop.trashRequests.empty());
        EXPECT_FALSE(desktop.statusLine.has_value());
        if (!c.logMissing) {
            EXPECT_EQ(readFile(path), kLogA);
        }
        EXPECT_EQ(filesIn(base_ / "copies"), std::vector<std::string> { "a folder.csv" });
        EXPECT_TRUE(fs::is_empty(base_ / "copies" / "a folder.csv"));
    }
}

TEST_F(SaveAndRetireTest, CancelledSaveAsAndAnsweredNoChangeNothing)
{
    const std::string path = current((card_ / "LOG0001.CSV").string());
    tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);
    EXPECT_EQ(desktop_.saveDialogs.size(), 1u);
    EXPECT_TRUE(desktop_.questions.empty());

    tarnwick::moveLog(program_, state_, desktop_);
    EXPECT_EQ(desktop_.questions.size(), 1u);
    expectLogUntouched(path);
    EXPECT_EQ(filesIn(program_), std::vector<std::string> { "js" });
    EXPECT_EQ(filesIn(card_), std::vector<std::string> { "LOG0001.CSV" });
}

TEST_F(SaveAndRetireTest, SaveAsThenYesRetiresTheLog)
{
    const std::string path = current((card_ / "LOG 0001+.CSV").string());
    desktop_.saveAnswer = (base_ / "saved.csv").string();
    desktop_.answerYes = true;
    tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);
    EXPECT_EQ(readFile(base_ / "saved.csv"), kLogA);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(trashed(), std::vector<std::string> { "LOG 0001+.CSV" });
    EXPECT_EQ(desktop_.statusLine, moved(path));
}

TEST_F(SaveAndRetireTest, MoveSendsACopyFromTheProgramFolderToTheTrash)
{
    const std::string path = current((card_ / "LOG 0001+.CSV").string());
    desktop_.answerYes = true;
    tarnwick::moveLog(program_, state_, desktop_);

    const std::string copy = program_ + "/LOG 0001+.CSV";
    EXPECT_EQ(desktop_.trashRequests, std::vector<std::string> { copy });
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(trashed(), std::vector<std::string> { "LOG 0001+.CSV" });
    EXPECT_EQ(readFile(trashFiles() / "LOG 0001+.CSV"), kLogA);
    // The trash names the card, so that its Restore puts the log back where it was.
    EXPECT_EQ(desktop_.trashOrigins, std::vector<std::string> { path });
    EXPECT_EQ(trash_.originOf("LOG 0001+.CSV"), path);
    EXPECT_EQ(desktop_.statusLine, moved(path));
    EXPECT_TRUE(desktop_.errors.empty());
}

TEST_F(SaveAndRetireTest, MoveOfALogInTheProgramFolderTrashesTheLogItself)
{
    // Named directly, and through a link to the program folder: the same file either way.
    fs::create_directory_symlink(program_, base_ / "link to program");
    for (const fs::path& folder : { fs::path(program_), base_ / "link to program" }) {
        SCOPED_TRACE(folder.string());
        ScriptedDesktop desktop(trash_);
        desktop.answerYes = true;
        const std::string path = current((folder / "LOG0001.CSV").string());
        tarnwick::moveLog(program_, state_, desktop);
        EXPECT_EQ(desktop.trashRequests, std::vector<std::string> { path });
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(desktop.statusLine, moved(path));
    }
    EXPECT_EQ(trashed(), (std::vector<std::string> { "LOG0001.CSV", "LOG0001.CSV-0001" }));
}

TEST_F(SaveAndRetireTest, MoveStopsSilentlyWhenTheCopyCannotBeMade)
{
    desktop_.answerYes = true;
    const std::string path = current((card_ / "LOG0001.CSV").string());

    // Another file of that name in the program folder: neither is touched.
    writeFile(fs::path(program_) / "LOG0001.CSV", "someone else's");
    tarnwick::moveLog(program_, state_, desktop_);
    EXPECT_EQ(readFile(fs::path(program_) / "LOG0001.CSV"), "someone else's");
    expectLogUntouched(path);
    fs::remove(fs::path(program_) / "LOG0001.CSV");

    // A folder of that name.
    fs::create_directories(fs::path(program_) / "LOG0001.CSV");
    tarnwick::moveLog(program_, state_, desktop_);
    expectLogUntouched(path);
    fs::remove(fs::path(program_) / "LOG0001.CSV");

    // The copy breaks off part-way (a file size limit): what was written is removed again.
    const std::string big(200000, '1');
    current(path, big);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    tarnwick::moveLog(program_, state_, desktop_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    expectLogUntouched(path, big);

    EXPECT_TRUE(desktop_.trashRequests.empty());
    EXPECT_TRUE(desktop_.errors.empty());
    EXPECT_EQ(filesIn(program_), std::vector<std::string> { "js" });
}

TEST_F(SaveAndRetireTest, RefusingTrashKeepsTheLogAndSaysSo)
{
    const std::string onCard = (card_ / "LOG0001.CSV").string();
    const std::string inProgram = program_ + "/LOG0002.CSV";
    enum class Refusal { Says, NoFolder, Reason };
    for (const Refusal refusal : { Refusal::Says, Refusal::NoFolder, Refusal::Reason }) {
        for (const std::string& path : { onCard, inProgram }) {
            SCOPED_TRACE(path + " refused " + std::to_string(static_cast<int>(refusal)));
            ScriptedDesktop desktop(trash_);
            desktop.answerYes = true;
            desktop.trashRefuses = refusal == Refusal::Says;
            if (refusal == Refusal::NoFolder)
                writeFile(base_ / "trash", "a file where the trash would go");
            // The trash's own reason, such as no home folder, is what the user reads.
            const std::string reason
                = "Cannot move file \"" + path + "\" to the trash. There is no home folder";
            if (refusal == Refusal::Reason)
                desktop.trashFails = reason;
            current(path);
            desktop.statusLine = "previous";
            tarnwick::moveLog(program_, state_, desktop);

            EXPECT_EQ(desktop.trashRequests.size(), 1u);
            EXPECT_EQ(desktop.errors,
                std::vector<std::string> {
                    refusal == Refusal::Reason ? reason : "Cannot move file \"" + path + "\" to the trash" });
            EXPECT_EQ(readFile(path), kLogA);
            EXPECT_EQ(desktop.statusLine, "previous");
            EXPECT_TRUE(trashed().empty());
            EXPECT_EQ(filesIn(program_),
                path == inProgram ? (std::vector<std::string> { "LOG0002.CSV", "js" })
                                  : std::vector<std::string> { "js" });
            fs::remove(path);
        }
    }
}

TEST_F(SaveAndRetireTest, LogThatCannotBeDeletedStaysAndNothingOfItStaysInTheTrash)
{
    const std::string path = current((card_ / "LOG0001.CSV").string());
    desktop_.statusLine = "previous";
    desktop_.answerYes = true;
    {
        // A card that cannot be changed (as a locked card is): the log cannot be deleted.
        const tarnwick::test::ImmutableFolder locked(card_.string());
        TARNWICK_SKIP_UNLESS_IMMUTABLE(locked);
        tarnwick::moveLog(program_, state_, desktop_);
    }
    EXPECT_EQ(desktop_.errors,
        std::vector<std::string> { "Cannot delete file \"" + path + "\". Operation not permitted" });
    EXPECT_EQ(desktop_.trashRequests.size(), 1u);
    EXPECT_EQ(desktop_.discarded.size(), 1u);
    EXPECT_EQ(readFile(path), kLogA);
    EXPECT_EQ(desktop_.statusLine, "previous");
    EXPECT_TRUE(trashed().empty());
    EXPECT_TRUE(fs::is_empty(trash_.infoFolder()));
    EXPECT_EQ(filesIn(program_), std::vector<std::string> { "js" });
}

TEST_F(SaveAndRetireTest, LogThatIsNoRegularFileIsRefused)
{
    // A FIFO would block the copy forever.
    const std::string fifo = (card_ / "LOG0001.CSV").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    state_ = { fifo, "21/02/2020", "134501" };
    const std::string message = "Cannot open file \"" + fifo + "\". Not a regular file";
    desktop_.answerYes = true;
    desktop_.saveAnswer = (base_ / "copy.csv").string();
    tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);
    tarnwick::moveLog(program_, state_, desktop_);
    EXPECT_EQ(desktop_.errors, (std::vector<std::string> { message, message }));
    EXPECT_FALSE(fs::exists(base_ / "copy.csv"));
    EXPECT_TRUE(desktop_.trashRequests.empty());
    EXPECT_EQ(filesIn(program_), std::vector<std::string> { "js" });
    EXPECT_FALSE(desktop_.statusLine.has_value());
}

TEST_F(SaveAndRetireTest, RetiringTheMergedLogAfterAnAdd)
{
    const std::string merged = current(this->merged(), std::string(kLogA) + kLogB);
    desktop_.answerYes = true;
    desktop_.saveAnswer = (base_ / "chart.csv").string();
    tarnwick::saveLogAs(program_, state_, desktop_, kSaveDay);

    EXPECT_EQ(desktop_.saveDialogs.at(0).second, "20210315-134501-New.csv");
    EXPECT_EQ(desktop_.questions,
        std::vector<std::string> { "Move '" + program_ + "/js/New.csv' from SD card to Recycle Bin?" });
    EXPECT_EQ(desktop_.trashRequests, std::vector<std::string> { program_ + "/New.csv" });
    EXPECT_FALSE(fs::exists(merged));
    EXPECT_EQ(filesIn(program_), std::vector<std::string> { "js" });
    EXPECT_EQ(readFile(trashFiles() / "New.csv"), std::string(kLogA) + kLogB);
    EXPECT_EQ(desktop_.statusLine, merged + " (Moved to Recycle Bin)");
}

} // namespace
