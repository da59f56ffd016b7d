// What brimoc prints and writes where files, names and a program's output
// are not plain: DEBUG characters and SEROUT bytes that are control bytes,
// names with control bytes, image files written whole or not at all, files
// that are neither source nor image, and the bound on --seconds.
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fixtures/skip.hh"
#include "tools/brimoc_fixture.hh"

namespace brimo {
namespace {

// DEBUG #@B0 of ESC, LF and CR, then a named item with CR.
constexpr const char* kControls =
    "B0 = 27\r\nDEBUG #@B0\r\nB0 = 10\r\nDEBUG #@B0\r\nB0 = 13\r\nDEBUG #@B0, @B0\r\n";

TEST_F(BrimocFixture, DebugRowsShowGlyphsNeverControls) {
  file("ctl.bas", kControls);
  const struct {
    const char* before;
    const char* options;
    std::string out;
  } cases[] = {
      {"LC_ALL=C.UTF-8", "", "\u2190\u25D9\u266A\nB0 = \"\u266A\"\n"},  // ←◙♪ as the window shows
      {"LC_ALL=C", "", "<#d\nB0 = \"d\"\n"},                            // the ASCII stand-ins
      {"LC_ALL=C.UTF-8", "--raw", "\x1B\n\r\nB0 = \"\r\"\n"},           // the bytes for scripts
  };
  for (const auto& c : cases) {
    Outcome r = brimoc_after(c.before, std::string("run ctl.bas ") + c.options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.before << " " << c.options;
  }
}

TEST_F(BrimocFixture, SeroutShowsGlyphsAndLineEndsNeverControls) {
  // A program that would retitle the terminal, clear it and leave it on
  // the alternate screen; then line ends of every kind. The line that says
  // how the run ended comes after, on a line of its own.
  file("hostile.bas",
       "SEROUT 0,N2400,(27,\"]0;PWNED\",7,27,\"[2J\",27,\"[?1049h\")\r\n"
       "SEROUT 0,N2400,(13,10,\"a\",13,10,\"b\",10,13,\"c\",13,13,\"d\",10,10,\"e\")\r\n");
  const std::string lines = "\na\nb\nc\n\nd\n\ne\n";
  const std::string ended = "brimoc: ended at END, line 3, after 0.154916 s\n";
  const struct {
    const char* before;
    const char* options;
    std::string err;
  } cases[] = {
      {"LC_ALL=C.UTF-8", "", "\u2190]0;PWNED\u2022\u2190[2J\u2190[?1049h" + lines + ended},
      {"LC_ALL=C", "", "<]0;PWNED*<[2J<[?1049h" + lines + ended},
      {"LC_ALL=C.UTF-8", "--raw",
       "\x1B]0;PWNED\x07\x1B[2J\x1B[?1049h\r\na\r\nb\n\rc\r\rd\n\ne\n" + ended},
  };
  for (const auto& c : cases) {
    Outcome r = brimoc_after(c.before, std::string("run hostile.bas ") + c.options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err) << c.before << " " << c.options;
  }
}

TEST_F(BrimocFixture, ADumpWritesNoControlByteAndStillCompilesToTheImage) {
  // Text bytes that a terminal in an 8-bit mode takes as CSI, ST and OSC,
  // and DEL: letters of the PC character set, 0x9B to 0x9D among them.
  file("text.bas",
       "DEBUG \"a\x9B"
       "2J\x9C"
       "b\x7F"
       "c\x9D\", B0\r\nDEBUG \"\x82t\xE9\"\r\n");
  Outcome dump = brimoc("dump text.bas");
  ASSERT_EQ(dump.status, 0) << dump.err;
  for (char c : dump.out) {
    const auto b = uint8_t(c);
    EXPECT_FALSE((b < 0x20 && b != '\r' && b != '\n') || (b >= 0x7F && b < 0xA0))
        << "byte " << unsigned(b);
  }
  // The bytes written as '?' are named in the line's comment.
  const std::string lines[] = {
      "        DEBUG \"a?2J?b?c?\", B0" + std::string(19, ' ') +
          " ' 19 ? for text bytes 155, 156, 127, 157\r\n",
      "        DEBUG \"?t\xE9\"" + std::string(29, ' ') + " ' 35 ? for text byte 130\r\n"};
  for (const std::string& line : lines) EXPECT_NE(dump.out.find(line), std::string::npos) << line;
  file("dumped.bas", dump.out);
  EXPECT_EQ(brimoc("build dumped.bas -o dumped.img").status, 0);
  EXPECT_EQ(brimoc("build text.bas -o text.img").status, 0);
  EXPECT_EQ(read(dir / "dumped.img"), read(dir / "text.img"));
}

TEST_F(BrimocFixture, NamesInMessagesHaveTheirControlBytesEscaped) {
  file("a\x1B]0;owned\x07.bas", "HIGH 1 LOW 2\r\n");
  Outcome r = brimoc("build \"$(printf 'a\\033]0;owned\\007.bas')\"");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "a\\x1B]0;owned\\x07.bas:1:8: error: Expected end-of-line or ':'");
  for (const char* command : {"build", "dump", "run"}) {
    Outcome missing = brimoc(std::string(command) + " \"$(printf 'no\\033[2Jpe.bas')\"");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "brimoc: no\\x1B[2Jpe.bas: No such file or directory\n") << command;
  }
  Outcome option = brimoc("run x.bas \"$(printf -- '--\\033c')\"");
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.err.find("unknown option '--\\x1Bc'"), std::string::npos) << option.err;
  // Names beyond ASCII stay as they are in a UTF-8 locale.
  Outcome utf8 = brimoc_after("LC_ALL=C.UTF-8", "build \u00e4pfel.bas");
  EXPECT_EQ(utf8.err, "brimoc: \u00e4pfel.bas: No such file or directory\n");
}

// The files in the directory apart from the test's own output files.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "out.txt" && name != "err.txt") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BrimocFixture, AnImageFileIsWrittenWholeOrNotAtAll) {
  file("high.bas", "HIGH 1\r\n");
  const std::string old = "the old image";
  file("old.img", old);
  // A file size limit: the write fails, the old image stays, no copy is
  // left. (The limit holds for every file brimoc writes: its messages go
  // through a pipe.)
  for (const char* limit : {"ulimit -f 0", "ulimit -f 0; trap '' XFSZ"}) {
    const std::string command = "cd '" + dir.string() + "' && (" + limit +
                                "; exec '" BRIMO_BINARY_DIR
                                "/brimoc' build high.bas -o old.img) 2>&1 | cat >err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw)) << limit;
    EXPECT_EQ(read(dir / "err.txt"), "brimoc: cannot write old.img: File too large\n") << limit;
    EXPECT_EQ(read(dir / "old.img"), old);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"high.bas", "old.img"}));
  }
  EXPECT_EQ(brimoc("build high.bas -o ''").status, 2);
  EXPECT_NE(brimoc("build high.bas -o ''").err.find("-o needs a file name"), std::string::npos);
  fs::create_directory(dir / "sub");
  EXPECT_EQ(brimoc("build high.bas -o sub").status, 2);
  // A link keeps pointing at the image it names, which keeps its mode.
  chmod((dir / "old.img").c_str(), 0640);
  fs::create_symlink("old.img", dir / "link.img");
  EXPECT_EQ(brimoc("build high.bas -o link.img").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.img"));
  EXPECT_EQ(read(dir / "old.img").size(), 256u);
  EXPECT_EQ(fs::status(dir / "old.img").permissions(), fs::perms(0640));
  // A device takes the bytes as they are.
  EXPECT_EQ(brimoc("build high.bas -o /dev/null").status, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"high.bas", "link.img", "old.img", "sub"}));
}

// The image replaces what the file held, not the file: its other names
// and its owner stay, and so does its inode; its set-ID bits go, since an
// image is no program of the host's.
TEST_F(BrimocFixture, AReplacedImageKeepsItsLinksAndOwnerButNoSetIdBits) {
  file("high.bas", "HIGH 1\r\n");
  ASSERT_EQ(brimoc("build high.bas -o fresh.img").status, 0);
  const std::string image = read(dir / "fresh.img");
  struct Case {
    const char* name;
    mode_t before, after;
    bool second_name;
  };
  for (const Case& c :
       {Case{"setid.img", 06755, 0755, false}, Case{"sticky.img", 01640, 01640, false},
        Case{"linked.img", 04644, 0644, true}}) {
    SCOPED_TRACE(c.name);
    file(c.name, "old");
    if (c.second_name) fs::create_hard_link(dir / c.name, dir / "other.img");
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown((dir / c.name).c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod((dir / c.name).c_str(), c.before), 0);
    struct stat before {};
    ASSERT_EQ(stat((dir / c.name).c_str(), &before), 0);
    EXPECT_EQ(brimoc(std::string("build high.bas -o ") + c.name).status, 0);
    struct stat after {};
    ASSERT_EQ(stat((dir / c.name).c_str(), &after), 0);
    EXPECT_EQ(read(dir / c.name), image);
    EXPECT_EQ(after.st_mode & 07777, c.after) << std::oct << (after.st_mode & 07777);
    if (root) {
      EXPECT_EQ(after.st_uid, 65534u);
      EXPECT_EQ(after.st_gid, 65534u);
    }
    if (c.second_name) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, 2u);
      EXPECT_EQ(read(dir / "other.img"), image);
    }
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"fresh.img", "high.bas", "linked.img",
                                                     "other.img", "setid.img", "sticky.img"}));
}

TEST_F(BrimocFixture, AFullDiskLeavesTheOldImage) {
  if (geteuid() != 0) BRIMO_SKIP("needs root to mount a small file system");
  const fs::path small = dir / "small";
  fs::create_directory(small);
  if (mount("brimoc-test", small.c_str(), "tmpfs", 0, "size=16k") != 0)
    BRIMO_SKIP("cannot mount tmpfs: " << std::strerror(errno));
  file("high.bas", "HIGH 1\r\n");
  file("small/old.img", "old");
  {
    std::ofstream fill(small / "fill", std::ios::binary);
    fill << std::string(1 << 20, 'f');  // more than fits
  }
  Outcome r = brimoc("build high.bas -o small/old.img");
  const std::string left = read(small / "old.img");
  const auto names = names_in(small);
  umount2(small.c_str(), MNT_DETACH);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "brimoc: cannot write small/old.img: No space left on device\n");
  EXPECT_EQ(left, "old");
  EXPECT_EQ(names, (std::vector<std::string>{"fill", "old.img"}));
}

TEST_F(BrimocFixture, AFileThatIsNeitherSourceNorImageIsSaidToBeSo) {
  file("high.bas", "HIGH 1\r\nEND\r\n");
  ASSERT_EQ(brimoc("build high.bas -o high.img").status, 0);
  const std::string image = read(dir / "high.img");
  file("short.img", image.substr(0, 255));
  file("long.img", image + '\0');
  file("image.bas", image);  // an image whatever its name
  for (const char* command : {"dump", "run"}) {
    for (const char* name : {"short.img", "long.img"}) {
      Outcome r = brimoc(std::string(command) + " " + name);
      EXPECT_EQ(r.status, 2) << command << " " << name;
      EXPECT_EQ(r.err, std::string("brimoc: ") + name +
                           " is neither BASIC source nor a program image: it is a binary file of " +
                           (name[0] == 's' ? "255" : "257") + " bytes, and an image has 256\n");
    }
    EXPECT_EQ(brimoc(std::string(command) + " image.bas").status, 0) << command;
  }
  EXPECT_EQ(brimoc("dump image.bas").out, brimoc("dump high.img").out);
}

TEST_F(BrimocFixture, SecondsHaveAnUpperBound) {
  file("end.bas", "END\r\n");
  EXPECT_EQ(brimoc("run end.bas --seconds 3600").status, 0);
  Outcome over = brimoc("run end.bas --seconds 3601");
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("--seconds takes 0 to 3600, not '3601'"), std::string::npos) << over.err;
}

}  // namespace
}  // namespace brimo
