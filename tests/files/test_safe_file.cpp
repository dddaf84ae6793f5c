// Replacing files whole, bounded reads that never wait, outputs, and the folder lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives each test an empty folder of its own and removes it afterwards, so that the tests can
// plant links, FIFOs and files and then look at exactly what is left. Most tests make their files
// with replace_file and check them with read_file, so a fault in either shows in many places. The
// folder's name holds the process id, which keeps test processes running at the same time apart.
// Within one process the tests share that name and must run one after another.
class SafeFileTest : public ::testing::Test {
  protected:
    SafeFileTest()
        : dir_(fs::temp_directory_path() / ("brakvik-files-" + std::to_string(getpid()))) {
        // A folder left by an earlier process with the same id would otherwise bring its files
        // into the listings.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~SafeFileTest() override { fs::remove_all(dir_); }
    std::string at(const char* name) const { return (dir_ / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            out.push_back(e.path().filename().string());
        // A directory is listed in no set order, so the names are sorted before they are compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

TEST_F(SafeFileTest, ReplaceLeavesTheWholeNewFileAndNothingElse) {
    const std::string path = at("continue.sav");
    // Each content is shorter than the one before, 10904 bytes, then 2, then none, so a tail left
    // over from the old file would show.
    for (const Bytes& content : {Bytes(10904, 1), Bytes{2, 3}, Bytes{}}) {
        ASSERT_EQ(files::replace_file(path, content), "");
        const files::ReadResult r = files::read_file(path, 1 << 20, files::Accept::regular);
        EXPECT_EQ(r.status, files::ReadStatus::ok);
        EXPECT_EQ(r.bytes, content);
        EXPECT_EQ(names(), std::vector<std::string>{"continue.sav"}) << "no temporary file left";
    }
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A folder under a file cannot be written; the reason names the file.
    const std::string under_file = path + "/x";
    EXPECT_NE(files::replace_file(under_file, Bytes{1}).find(under_file), std::string::npos);
}

TEST_F(SafeFileTest, ReplaceNeverWritesThroughWhatIsPlantedBesideIt) {
    // Whatever name a planted link has, the temporary file is a new file of its own.
    const std::string victim = at("victim");
    ASSERT_EQ(files::replace_file(victim, Bytes{'v'}), "");
    for (const char* name : {"continue.sav.tmp", "continue.sav.new", "continue.sav.tmp-1"})
        fs::create_symlink(victim, dir_ / name);
    // Opening a FIFO for writing waits until a reader comes, so a replacement that opened this one
    // would hang here.
    ASSERT_EQ(mkfifo(at("continue.sav.fifo").c_str(), 0600), 0);
    ASSERT_EQ(files::replace_file(at("continue.sav"), Bytes{'n', 'e', 'w'}), "");
    // A write that followed one of the links would have changed this byte.
    EXPECT_EQ(files::read_file(victim, 10, files::Accept::regular).bytes, Bytes{'v'});
    EXPECT_FALSE(fs::is_symlink(dir_ / "continue.sav"));
}

TEST_F(SafeFileTest, ReadsRefuseWhatIsNoFileOrTooLargeWithoutWaiting) {
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(files::replace_file(at("big"), Bytes(5000, 7)), "");
    fs::create_directory(dir_ / "folder");
    struct Case {
        std::string path;
        files::Accept accept;
        files::ReadStatus want;
    };
    // All are read with a limit of 4096 bytes. A stream such as /dev/zero never ends, so only the
    // limit stops it; "big" holds 5000 and is over it.
    const Case cases[] = {
        {at("fifo"), files::Accept::regular, files::ReadStatus::not_regular}, // never waits
        {"/dev/zero", files::Accept::regular, files::ReadStatus::not_regular},
        {"/dev/zero", files::Accept::stream, files::ReadStatus::too_large}, // stops reading
        {at("folder"), files::Accept::stream, files::ReadStatus::not_regular},
        {at("big"), files::Accept::regular, files::ReadStatus::too_large},
        {at("missing"), files::Accept::regular, files::ReadStatus::missing},
    };
    for (const Case& c : cases) {
        const files::ReadResult r = files::read_file(c.path, 4096, c.accept);
        EXPECT_EQ(r.status, c.want) << c.path;
        // A file over the limit gives no bytes at all, not its first 4096.
        EXPECT_TRUE(r.bytes.empty()) << c.path;
    }
    // The limit itself is allowed: 5000 bytes pass a limit of 5000.
    EXPECT_EQ(files::read_file(at("big"), 5000, files::Accept::regular).bytes.size(), 5000u);
}

TEST_F(SafeFileTest, AnOutputSentToOneOfTheProgramsOwnFilesIsWrittenAfterWhatIsThere) {
    // As a dump to /dev/stdout is when the shell sent standard output to a file.
    const std::string path = at("out.txt");
    ASSERT_EQ(files::replace_file(path, Bytes{'h', 'e', 'l', 'p', '\n'}), "");
    // Opened for appending, as a shell does for >>, so what is written through this descriptor
    // goes after the five bytes already there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The path names an open descriptor, not a place in a folder, so the output has to go into
    // that file instead of a new one put in its place.
    EXPECT_EQ(files::write_output_file("/dev/fd/" + std::to_string(fd), std::string("dump\n")), "");
    ::close(fd);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // Replacing by rename would put another inode under the name, and whoever held the old file
    // open would not see the dump.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file the shell opened is the one written";
    const Bytes want = {'h', 'e', 'l', 'p', '\n', 'd', 'u', 'm', 'p', '\n'};
    EXPECT_EQ(files::read_file(path, 100, files::Accept::regular).bytes, want);
    // A file of its own is replaced whole.
    EXPECT_EQ(files::write_output_file(path, std::string("new")), "");
    EXPECT_EQ(files::read_file(path, 100, files::Accept::regular).bytes, (Bytes{'n', 'e', 'w'}));
}

TEST_F(SafeFileTest, OneHolderOfAFolderLockAtATime) {
    const std::string path = at("continue.lock");
    // Both locks are in one process, so they have to exclude each other there too; classic POSIX
    // record locks, which belong to the process, would let the second one in.
    files::FolderLock first, second;
    long holder = -1;
    std::string error;
    ASSERT_EQ(first.try_lock(path, holder, error), files::FolderLock::Result::held) << error;
    EXPECT_EQ(second.try_lock(path, holder, error), files::FolderLock::Result::busy);
    EXPECT_EQ(holder, static_cast<long>(getpid())) << "the holder says who it is";
    // The lock goes along with the move: the second stays shut out until the new owner releases
    // it.
    files::FolderLock moved = std::move(first);
    EXPECT_EQ(second.try_lock(path, holder, error), files::FolderLock::Result::busy);
    moved.release();
    EXPECT_EQ(second.try_lock(path, holder, error), files::FolderLock::Result::held);
    EXPECT_TRUE(fs::exists(path)) << "the lock file stays";
}

TEST_F(SafeFileTest, ALockFileThatIsNoFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(files::replace_file(at("victim"), Bytes{'v'}), "");
    // The link leads to an ordinary file that could be locked, so the refusal has to come from the
    // link itself.
    fs::create_symlink(dir_ / "victim", dir_ / "link.lock");
    ASSERT_EQ(mkfifo(at("fifo.lock").c_str(), 0600), 0);
    for (const char* name : {"link.lock", "fifo.lock"}) {
        files::FolderLock lock;
        long holder = 0;
        std::string error;
        EXPECT_EQ(lock.try_lock(at(name), holder, error), files::FolderLock::Result::failed);
        // The message has to name the file that was refused.
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    EXPECT_EQ(files::read_file(at("victim"), 10, files::Accept::regular).bytes, Bytes{'v'});
}

} // namespace
