/*
 * Runs copy_verified on real files in a temporary folder. A copy is written under a temporary name
 * beside the destination, checked for size, then published by a hard link, or by a move that never
 * replaces a file when linking is refused. FaultyFileOps stands between the code and the system to
 * count steps, make chosen ones fail, or run a hook just before them. The tests then compare the
 * outcome with what is in the folder, so a leftover temporary file or an overwritten destination
 * shows up.
 */
#include "backup/copy_verified.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <barrier>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace yx::backup {
namespace {

using namespace testing;

// The sequence value in a temporary name "<dest>.<pid>-<seq>.part", after checking its form.
std::uint64_t sequence_of(const fs::path& temporary, const fs::path& destination) {
  const std::string prefix = destination.filename().string() + "." + std::to_string(getpid()) + "-";
  const std::string name = temporary.filename().string();
  EXPECT_EQ(temporary.parent_path(), destination.parent_path());
  EXPECT_TRUE(name.starts_with(prefix) && name.ends_with(".part")) << name;
  // Cuts off the prefix and the five characters of ".part". With process id 41, "a.bak.41-7.part"
  // has the prefix "a.bak.41-" and yields 7.
  return std::stoull(name.substr(prefix.size(), name.size() - prefix.size() - 5));
}

// The members only form paths; neither file exists until a test writes it. dir must stay declared
// first, because the two paths are initialised from it.
class CopyVerifiedTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path source = dir / "vorlane.db";
  fs::path destination = dir / "vorlane.pre-v14.bak";
};

TEST_F(CopyVerifiedTest, CopiesEveryByteAndPublishesUnderTheDestination) {
  // Empty, tiny, around the 8 KiB and 128 KiB marks, and many chunks.
  for (std::size_t size : {0u, 1u, 8192u, 8193u, 131072u, 131073u, 1000000u}) {
    SCOPED_TRACE(size);
    const std::string contents = pattern(size, 1);
    write_file(source, contents);
    // Without this, the copy from the previous size would be answered as an existing file, with
    // created false and the old contents.
    fs::remove(destination);

    Result<CopyOutcome> outcome = copy_verified(os::system_file_ops(), source, destination);

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_TRUE(outcome->created);
    EXPECT_EQ(outcome->path, destination);
    EXPECT_EQ(read_file(destination), contents);
    EXPECT_EQ(read_file(source), contents);
    // The full listing is compared so that a temporary file left behind fails the test.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"vorlane.db", "vorlane.pre-v14.bak"}));
  }
}

TEST_F(CopyVerifiedTest, AnswersTheDestinationAsGivenWithoutMakingItAbsolute) {
  write_file(source, "x");
  // The relative names below resolve against the working directory, which is shared by the whole
  // process; the test moves back out at its end.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  Result<CopyOutcome> outcome = copy_verified(os::system_file_ops(), "vorlane.db", "copy.bak");
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->path, fs::path("copy.bak"));
  EXPECT_EQ(read_file(dir / "copy.bak"), "x");
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(CopyVerifiedTest, AnExistingFileIsAnsweredWithoutOpeningTheSourceOrTouchingIt) {
  write_file(source, "new contents");
  write_file(destination, "earlier backup");
  // No fault is arranged here; the object serves only to count the steps.
  FaultyFileOps files;

  Result<CopyOutcome> first = copy_verified(files, source, destination);
  Result<CopyOutcome> second = copy_verified(files, source, destination);

  for (const auto* outcome : {&first, &second}) {
    ASSERT_TRUE(outcome->ok());
    EXPECT_FALSE((*outcome)->created);
    EXPECT_EQ((*outcome)->path, destination);
  }
  EXPECT_EQ(read_file(destination), "earlier backup");
  EXPECT_EQ(files.calls(Step::open_read), 0);
  EXPECT_EQ(files.calls(Step::create_new), 0);
}

TEST_F(CopyVerifiedTest, TwoCopiesInARowCreateOnceThenAnswerTheFirst) {
  write_file(source, "v1");
  Result<CopyOutcome> first = copy_verified(os::system_file_ops(), source, destination);
  // The source changes between the calls, so "v1" at the end proves that the second call did not
  // refresh the copy.
  write_file(source, "v2");
  Result<CopyOutcome> second = copy_verified(os::system_file_ops(), source, destination);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(first->created);
  EXPECT_FALSE(second->created);
  EXPECT_EQ(read_file(destination), "v1");
}

TEST_F(CopyVerifiedTest, ANameTakenByALinkOrFolderIsNeverPassedOffAsTheCopy) {
  write_file(source, "database");
  write_file(dir / "elsewhere", "someone else's file");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"link to a file", [&] { fs::create_symlink(dir / "elsewhere", destination); }},
      {"dangling link", [&] { fs::create_symlink(dir / "missing", destination); }},
      {"folder", [&] { fs::create_directory(destination); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link itself and not the file it points to, so "elsewhere" survives from case to
    // case. The folder can go this way because it is empty.
    fs::remove(destination);
    c.make();
    FaultyFileOps files;

    Result<CopyOutcome> outcome = copy_verified(files, source, destination);

    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "File exists (os error 17)");
    EXPECT_EQ(files.calls(Step::open_read), 0);
    EXPECT_EQ(read_file(dir / "elsewhere"), "someone else's file");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(temporaries_in(dir.path()).empty());
  }
}

TEST_F(CopyVerifiedTest, AMissingSourceFailsWithTheSystemTextAndLeavesNothing) {
  Result<CopyOutcome> outcome = copy_verified(os::system_file_ops(), source, destination);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST_F(CopyVerifiedTest, ASourceThatIsAFolderFailsAtReading) {
  fs::create_directory(source);
  Result<CopyOutcome> outcome = copy_verified(os::system_file_ops(), source, destination);
  ASSERT_FALSE(outcome.ok());
  // A folder can be opened for reading on Linux; it is the read that gives error 21. By then the
  // copy has begun, so the listing below also checks the clean-up.
  EXPECT_EQ(outcome.error(), "Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"vorlane.db"});
}

TEST_F(CopyVerifiedTest, TheSequenceAdvancesForEveryAttemptThatFormsATemporaryName) {
  write_file(source, "data");
  write_file(dir / "existing.bak", "kept");
  std::vector<fs::path> removed;
  FaultyFileOps files;
  // Records the removed paths in order, the only trace of a temporary name that was never created.
  files.before([&](Step step, const fs::path& p) {
    if (step == Step::remove) removed.push_back(p);
  });

  ASSERT_TRUE(copy_verified(files, source, dir / "a.bak").ok());
  ASSERT_TRUE(copy_verified(files, source, dir / "existing.bak").ok());  // takes no value
  // The missing source makes this fail after its name was formed, so it uses up a sequence value.
  // The removals are then a, b, c and the creations a, c, with the values first, first + 1 and
  // first + 2.
  ASSERT_FALSE(copy_verified(files, dir / "missing", dir / "b.bak").ok());
  ASSERT_TRUE(copy_verified(files, source, dir / "c.bak").ok());

  // a's temporary name is created and removed after the link; b's is only removed (never made).
  ASSERT_EQ(files.created_paths().size(), 2u);
  ASSERT_EQ(removed.size(), 3u);
  const std::uint64_t first = sequence_of(files.created_paths()[0], dir / "a.bak");
  EXPECT_EQ(sequence_of(removed[1], dir / "b.bak"), first + 1);
  EXPECT_EQ(sequence_of(files.created_paths()[1], dir / "c.bak"), first + 2);
}

TEST_F(CopyVerifiedTest, PartialWritesStillGiveACompleteCopy) {
  const std::string contents = pattern(30000, 2);
  write_file(source, contents);
  FaultyFileOps files;
  // If a write takes no more than 1000 bytes, 30000 bytes need at least 30 writes, and each must
  // go on where the last one stopped.
  files.short_writes(1000);
  Result<CopyOutcome> outcome = copy_verified(files, source, destination);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(read_file(destination), contents);
}

// Every failing step answers its text, and neither a temporary file nor the destination remains.
TEST_F(CopyVerifiedTest, AFailureAtAnyStepAnswersItsTextAndLeavesNothing) {
  const std::string contents = pattern(300000, 3);  // several chunks, whatever the chunk size
  write_file(source, contents);
  struct Case {
    const char* what;
    std::function<void(FaultyFileOps&)> arrange;
    std::string text;
  };
  // The number given to fail_at says which call of that step fails. Reading and writing fail at
  // the second call, when part of the data has already been handled. A size misreported by -7
  // turns 300000 into 299993, the figure in the expected text.
  const std::vector<Case> cases = {
      {"temporary cannot be created",
       [](FaultyFileOps& f) { f.fail_at(Step::create_new, 1, os::os_failure(EACCES)); },
       "Permission denied (os error 13)"},
      {"read fails", [](FaultyFileOps& f) { f.fail_at(Step::read, 2, os::os_failure(EIO)); },
       "Input/output error (os error 5)"},
      {"write fails", [](FaultyFileOps& f) { f.fail_at(Step::write, 2, os::os_failure(ENOSPC)); },
       "No space left on device (os error 28)"},
      {"write accepts nothing", [](FaultyFileOps& f) { f.short_writes(0); },
       "failed to write whole buffer"},
      {"flush fails", [](FaultyFileOps& f) { f.fail_at(Step::flush, 1, os::os_failure(EIO)); },
       "Input/output error (os error 5)"},
      {"size cannot be read",
       [](FaultyFileOps& f) { f.fail_at(Step::size, 1, os::os_failure(EOVERFLOW)); },
       "Value too large for defined data type (os error 75)"},
      {"size on disk differs", [](FaultyFileOps& f) { f.misreport_size(-7); },
       "backup is 299993 bytes on disk but 300000 were copied"},
      {"no hard links and the no-replace move is unsupported",
       [](FaultyFileOps& f) {
         // A refused link leads on to the move. If that fails as well, the copy gives up with the
         // move's error, not falling back to a plain rename that could replace a file.
         f.fail_at(Step::link, 1, os::os_failure(EPERM));
         f.fail_at(Step::rename, 1, os::os_failure(EINVAL));
       },
       "Invalid argument (os error 22)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each case starts the call counts again and drops the faults of the case
    // before.
    FaultyFileOps files;
    c.arrange(files);

    Result<CopyOutcome> outcome = copy_verified(files, source, destination);

    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), c.text);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"vorlane.db"});
    EXPECT_EQ(read_file(source), contents);
  }
}

TEST_F(CopyVerifiedTest, AFileAtTheTemporaryNameIsRefusedAndCleanedAway) {
  write_file(source, "data");
  write_file(dir / "victim", "not ours");
  // A leftover file, and a link planted to make the copy write through it.
  for (bool plant_link : {false, true}) {
    SCOPED_TRACE(plant_link ? "link" : "file");
    FaultyFileOps files;
    // The temporary name holds a sequence value the test cannot know beforehand, so the hook takes
    // the path it is given and occupies it just before the creation.
    files.before([&](Step step, const fs::path& p) {
      if (step != Step::create_new) return;
      if (plant_link) {
        fs::create_symlink(dir / "victim", p);
      } else {
        write_file(p, "left by an earlier process");
      }
    });

    Result<CopyOutcome> outcome = copy_verified(files, source, destination);

    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "File exists (os error 17)");
    // The temporary name is removed even though this copy did not create what was there. Removing
    // a link leaves its target alone, so "victim" stays with its contents.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"victim", "vorlane.db"}));
    EXPECT_EQ(read_file(dir / "victim"), "not ours");
  }
}

TEST_F(CopyVerifiedTest, ADestinationThatAppearsBeforePublicationIsKept) {
  write_file(source, "our copy");
  for (Step publication : {Step::link, Step::rename}) {
    SCOPED_TRACE(step_name(publication));
    fs::remove(destination);
    FaultyFileOps files;
    // Refusing the hard link sends the second round through the move, so both ways of publishing
    // meet the same rival file.
    if (publication == Step::rename) files.fail_at(Step::link, 1, os::os_failure(EPERM));
    files.before([&](Step step, const fs::path& p) {
      // The rival appears only now, after the copy has been staged, so the earlier check for an
      // existing destination cannot catch it. Publication itself must refuse to replace it.
      if (step == publication && p == destination) write_file(destination, "theirs");
    });

    Result<CopyOutcome> outcome = copy_verified(files, source, destination);

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_FALSE(outcome->created);
    EXPECT_EQ(read_file(destination), "theirs");
    EXPECT_TRUE(temporaries_in(dir.path()).empty());
  }
}

TEST_F(CopyVerifiedTest, ALinkThatAppearsBeforePublicationFailsTheCopy) {
  write_file(source, "our copy");
  FaultyFileOps files;
  files.before([&](Step step, const fs::path& p) {
    // A regular file appearing at this moment is answered as the existing backup, but a link is
    // not, so the copy fails and the link is left in place.
    if (step == Step::link) fs::create_symlink(dir / "elsewhere", destination);
  });
  Result<CopyOutcome> outcome = copy_verified(files, source, destination);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "File exists (os error 17)");
  EXPECT_TRUE(fs::is_symlink(destination));
  EXPECT_TRUE(temporaries_in(dir.path()).empty());
}

TEST_F(CopyVerifiedTest, WithoutHardLinksTheCopyIsMovedIntoPlace) {
  const std::string contents = pattern(10000, 4);
  write_file(source, contents);
  FaultyFileOps files;
  // Only the link is refused; the move that follows goes to the real system and must still report
  // created as true.
  files.fail_at(Step::link, 1, os::os_failure(EPERM));
  Result<CopyOutcome> outcome = copy_verified(files, source, destination);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_TRUE(outcome->created);
  EXPECT_EQ(read_file(destination), contents);
  EXPECT_TRUE(temporaries_in(dir.path()).empty());
}

// Many threads copy different sources to one name at once, all reaching publication together:
// exactly one wins, the name holds exactly the winner's bytes, and no temporary file remains.
TEST_F(CopyVerifiedTest, RacingCopiesToOneNameNeverOverwriteEachOther) {
  constexpr int kThreads = 8;
  for (Step publication : {Step::link, Step::rename}) {
    SCOPED_TRACE(step_name(publication));
    fs::remove(destination);
    std::vector<std::string> contents;
    for (int i = 0; i < kThreads; ++i) {
      contents.push_back(pattern(50000, 100 + i));
      write_file(dir / ("source" + std::to_string(i)), contents.back());
    }
    // Holds the threads at publication until all eight have arrived. A thread that failed before
    // that step would leave the others waiting forever, so no other fault may be arranged here.
    std::barrier all_staged(kThreads);
    FaultyFileOps files;
    // Every thread makes its own link attempt, so all eight calls, numbered 1 to 8, must be
    // refused, whichever thread makes them.
    if (publication == Step::rename)
      for (int i = 1; i <= kThreads; ++i) files.fail_at(Step::link, i, os::os_failure(EPERM));
    // This hook blocks, so FaultyFileOps must not call it while holding a lock that the other
    // threads need to get here.
    files.before([&](Step step, const fs::path&) {
      if (step == publication) all_staged.arrive_and_wait();
    });

    // Filled to full size beforehand so that each thread assigns only its own slot and the vector
    // never grows while they run.
    std::vector<Result<CopyOutcome>> outcomes(kThreads, fail("not run"));
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // i is captured by value because the loop changes it while the threads are running.
      threads.emplace_back([&, i] {
        outcomes[i] = copy_verified(files, dir / ("source" + std::to_string(i)), destination);
      });
    }
    for (auto& t : threads) t.join();

    int winner = -1;
    for (int i = 0; i < kThreads; ++i) {
      // The losers succeed too: they answer the winner's file with created false.
      ASSERT_TRUE(outcomes[i].ok()) << outcomes[i].error();
      if (outcomes[i]->created) {
        EXPECT_EQ(winner, -1) << "two copies were published";
        winner = i;
      }
    }
    // Stops here if nothing was published, since -1 must not be used as an index below.
    ASSERT_NE(winner, -1);
    EXPECT_EQ(read_file(destination), contents[winner]);
    EXPECT_TRUE(temporaries_in(dir.path()).empty());
  }
}

}  // namespace
}  // namespace yx::backup
