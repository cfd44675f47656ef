// vek_mkboard: writes a complete sample RemoteAccess board into a directory,
// with the project's own record code, so that the programs can be tried and
// tested on real files without a real board. Seeded and deterministic.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_records.h"
#include "common/text_helpers.h"
#include "common/long_options.h"
#include "msgbase/hudson_records.h"
#include "platform/dos/dos_file.h"

namespace {

using vek::BoardLayout;
using vek::ExitInfo;
using vek::SystemConfig;
using vek::UserRecord;

const char kUsage[] =
    "Usage: vek_mkboard [options] DIR\n"
    "\n"
    "Writes a sample RemoteAccess board into DIR (created when missing), in the\n"
    "1.x layouts or, with --layout 2, in the 2.x layouts of RemoteAccess 2.x and\n"
    "EleBBS:\n"
    "  DIR/CONFIG.RA             board configuration (system and sysop name,\n"
    "                            message base and text directories, colours,\n"
    "                            inactivity time-out, paging hours, multi-line);\n"
    "                            3186 bytes, or 6331 with VersionID 0250h\n"
    "  DIR/VEK.CTL               ratio control file: free 100 K, default ratio 3,\n"
    "                            rules 10 20 3 and 30 40 2\n"
    "  DIR/VEK_PRG.UP, .DOW      letter templates for raised and lowered users\n"
    "  DIR/USERON.BBS            who is on which line\n"
    "  DIR/MSGBASE/USERS.BBS     the users, spread over the levels of VEK.CTL\n"
    "  DIR/MESSAGES.RA           named message boards (in the system directory,\n"
    "                            where the board keeps it); with --layout 2 board 6\n"
    "                            is a JAM area whose base is DIR/JAM/RATIO (its\n"
    "                            files are made by the first letter posted there)\n"
    "  DIR/TEXT/                 display-file directory (empty)\n"
    "  DIR/NODE1/                a node directory: DORINFO1.DEF, EXITINFO.BBS\n"
    "\n"
    "Options:\n"
    "  --users N        number of users (default 40; the first few are fixed\n"
    "                   cases, the rest are made from the seed)\n"
    "  --seed S         seed for the generated users (default 1)\n"
    "  --port COMn      port line of DORINFO1.DEF: COM0 (local, default) to COM4\n"
    "  --baud N         caller's speed in EXITINFO.BBS, 0 to 65535 (default 0 with\n"
    "                   COM0, else 38400)\n"
    "  --caller N       the user (record number, from 1) who is on line in NODE1\n"
    "                   (default 1)\n"
    "  --avatar         the caller takes AVATAR instead of ANSI\n"
    "  --plain          the caller takes neither (plain text)\n"
    "  --layout N       1 (default): RemoteAccess 1.x files; 2: RemoteAccess 2.x /\n"
    "                   EleBBS files (USERS.BBS records of 1016 bytes, EXITINFO.BBS\n"
    "                   of 2363, USERON.BBS records of 214, MESSAGES.RA of 224)\n"
    "  --dos-drive X    write the board's directories as DOS names on drive X:\n"
    "                   (X:\\MSGBASE\\); then set VEK_DRIVE_X=DIR to run on it\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "It then prints the commands that run the programs on this board, ready to\n"
    "paste: the maintenance run, and the door as a local call (COM0) or, for\n"
    "COM1 to COM4, as a telnet call on the endpoint in VEK_COMn, for example:\n"
    "  cd DIR && RA=DIR vek_prg /L /M2\n"
    "  cd DIR/NODE1 && RA=DIR vek_door\n"
    "  cd DIR/NODE1 && RA=DIR VEK_COM1=tcp-listen:127.0.0.1:2323 vek_door\n"
    "The programs are named by the path where they are beside this one (an\n"
    "install, or the build tree), else by name.\n";

// A small generator of our own, so that a seed makes the same board on every
// machine and library.
struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }
};

struct Options {
  std::string dir;
  int users = 40;
  uint64_t seed = 1;
  std::string port = "COM0";
  long baud = -1;
  int caller = 1;
  bool avatar = false;
  bool plain = false;
  char dos_drive = 0;
  BoardLayout layout = BoardLayout::Ra1x;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "vek_mkboard: %s\n", message.c_str());
  std::exit(2);
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  auto file = vek::platform::DosFile::Create(path);
  return file && file->Write(data, size);
}

void WriteOrFail(const std::string& path, const void* data, size_t size) {
  if (!WriteFile(path, data, size)) Fail(vek::platform::WithFileErrorWords("cannot write " + path));
}

void WriteText(const std::string& path, const std::string& text) {
  WriteOrFail(path, text.data(), text.size());
}

void MakeDirectory(const std::string& path) {
  if (!vek::platform::MakeDirectories(path)) Fail(vek::platform::WithFileErrorWords("cannot create the directory " + path));
}

// The name a board file gives for one of the board's directories.
std::string BoardDirName(const Options& o, const std::string& sub) {
  if (o.dos_drive) return std::string(1, o.dos_drive) + ":\\" + sub + "\\";
  return o.dir + "/" + sub + "/";
}

struct UserPlan {
  const char* name;
  const char* location;
  uint16_t security, uploads_k, downloads_k;
};

// The first users are the worked cases the documentation talks about:
// with free 100 K and the rule 10 20 3.
const UserPlan kFixedUsers[] = {
    {"John Smith", "Amsterdam", 10, 10, 120},  // earned the raise: 20 over, 30 earned
    {"Mary Jones", "Rotterdam", 20, 10, 150},  // ratio slipped: lowered to 10
    {"Peter Brown", "Utrecht", 10, 10, 150},   // has to upload at least 7 K
    {"Anne Black", "Leiden", 10, 0, 80},       // within the free download: raised
    {"Sam Sysop", "Den Haag", 0, 0, 500},      // level 0: no comment
    {"Kate Green", "Delft", 20, 0, 40},        // to-level, fine: highest level
};

const char* const kFirst[] = {"Adam", "Bert", "Carla", "Dirk", "Eva", "Frank", "Greta",
                              "Hans", "Ilse", "Jan", "Karin", "Lars", "Mona", "Nick",
                              "Olga", "Paul", "Rita", "Stan", "Tina", "Wim"};
const char* const kLast[] = {"de Vries", "Jansen", "Bakker", "Visser", "Smit", "Meijer",
                             "Mulder", "Bos", "Vos", "Peters", "Hendriks", "Dekker"};
const char* const kTowns[] = {"Zwolle", "Breda", "Arnhem", "Haarlem", "Tilburg", "Gouda",
                              "Venlo", "Assen", "Hoorn", "Sneek"};
const uint16_t kLevels[] = {10, 10, 20, 20, 30, 40, 50, 0};

void FillUser(UserRecord& u, const std::string& name, const std::string& location,
              uint16_t security, uint16_t up_k, uint16_t down_k, Random& rnd) {
  u.SetName(name);
  u.SetLocation(location);
  u.SetDataPhone("020-5550" + std::to_string(100 + rnd.Below(900)));
  u.SetVoicePhone("020-5551" + std::to_string(100 + rnd.Below(900)));
  // One draw per statement: the order of arguments is not fixed, the board must be.
  char when[16];
  unsigned hour = 20 + rnd.Below(4);
  unsigned minute = 10 + rnd.Below(50);
  std::snprintf(when, sizeof when, "%u:%u", hour, minute);
  u.SetLastTime(when);
  std::snprintf(when, sizeof when, "12-%u-26", 10 + rnd.Below(18));
  u.SetLastDate(when);
  u.SetAttribute(0x02 | 0x08);  // clear screen allowed, ANSI
  u.SetSecurity(security);
  u.SetTimesCalled(static_cast<uint16_t>(1 + rnd.Below(400)));
  u.SetUploadsK(up_k);
  u.SetDownloadsK(down_k);
  u.SetUploads(static_cast<uint16_t>(up_k / 50));
  u.SetDownloads(static_cast<uint16_t>(down_k / 50));
  u.SetMsgsPosted(static_cast<uint16_t>(rnd.Below(100)));
  u.SetScreenLength(24);
  u.SetCredit(static_cast<uint16_t>(rnd.Below(50)));
  u.SetFlags(0, 0x81);
  u.SetGroup(1);
}

std::vector<UserRecord> MakeUsers(const Options& o) {
  Random rnd{o.seed * 2654435761u + 12345};
  std::vector<UserRecord> users;
  for (int i = 0; i < o.users; ++i) {
    UserRecord u(o.layout);
    if (i < static_cast<int>(std::size(kFixedUsers))) {
      const UserPlan& p = kFixedUsers[i];
      FillUser(u, p.name, p.location, p.security, p.uploads_k, p.downloads_k, rnd);
    } else {
      std::string name = kFirst[rnd.Below(std::size(kFirst))];
      name += std::string(" ") + kLast[rnd.Below(std::size(kLast))];
      uint16_t level = kLevels[rnd.Below(std::size(kLevels))];
      auto up = static_cast<uint16_t>(rnd.Below(4) == 0 ? 0 : rnd.Below(200));
      auto down = static_cast<uint16_t>(rnd.Below(900));
      FillUser(u, name, kTowns[rnd.Below(std::size(kTowns))], level, up, down, rnd);
    }
    users.push_back(u);
  }
  return users;
}

SystemConfig MakeConfig(const Options& o) {
  SystemConfig c(o.layout);
  // The version EleBBS writes; a 1.x board keeps the VersionID word at 0.
  if (o.layout == BoardLayout::Ra2x) c.SetVersionID(0x0250);
  c.SetSystemName("Vekmark Sample BBS");
  c.SetSysopName("Sam Sysop");
  c.SetMessageBaseDir(BoardDirName(o, "MSGBASE"));
  c.SetTextFileDir(BoardDirName(o, "TEXT"));
  c.SetPagingStart("08:00");
  c.SetPagingEnd("22:00");
  // 2.x has hours per weekday: a later Sunday morning.
  if (o.layout == BoardLayout::Ra2x) c.SetPagingStart(0, "10:00");
  c.SetInactivitySeconds(300);
  c.SetStatusForeground(15);
  c.SetStatusBackground(1);
  c.SetWindowForeground(14);
  c.SetWindowBackground(4);
  c.SetMultiLine(1);
  c.SetMorePrompt("More ? [Y/n/=] :");
  return c;
}

const char kControl[] =
    "; VEK.CTL of the sample board\r\n"
    "; line 1: free download in K; line 2: default ratio;\r\n"
    "; then: from-level to-level ratio [letter-file-name]\r\n"
    "100\r\n"
    "3\r\n"
    "10 20 3\r\n"
    "; users at 30 go to 40 with a ratio of 1:2\r\n"
    "30 40 2\r\n";

const char kUpLetter[] =
    " Dear @B,\r\n"
    "\r\n"
    " Your ratio is okay again: you uploaded @I K and downloaded @K K.\r\n"
    " Your level went from @R back to @S. Keep it that way!\r\n";

const char kDownLetter[] =
    " Dear @B,\r\n"
    "\r\n"
    " You downloaded @L K more than the free download and your uploads\r\n"
    " (@I K at 1:@O) allow, so your level went from @R to @S. Upload\r\n"
    " @Z K more and the next run gives your old level back.\r\n";

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(a + " needs a value (see --help)");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--version") {
      std::printf("%s\n", vek::VersionLine("vek_mkboard").c_str());
      std::exit(0);
    } else if (a == "--users") {
      o.users = std::atoi(value().c_str());
      if (o.users < 1 || o.users > 100000) Fail("--users takes 1 to 100000");
    } else if (a == "--seed") {
      o.seed = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--port") {
      // The door takes no other port line: a board made with one could not be called.
      o.port = vek::UpperCase(value()).str();
      if (o.port.size() != 4 || o.port.compare(0, 3, "COM") != 0 || o.port[3] < '0' || o.port[3] > '4')
        Fail("--port takes COM0 to COM4");
    } else if (a == "--baud") {
      // EXITINFO.BBS keeps the speed in a 16-bit word.
      const std::string v = value();
      char* end = nullptr;
      o.baud = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || o.baud < 0 || o.baud > 65535) Fail("--baud takes 0 to 65535");
    } else if (a == "--caller") {
      o.caller = std::atoi(value().c_str());
    } else if (a == "--avatar") {
      o.avatar = true;
    } else if (a == "--plain") {
      o.plain = true;
    } else if (a == "--layout") {
      const std::string v = value();
      if (v != "1" && v != "2") Fail("--layout takes 1 or 2");
      o.layout = v == "2" ? BoardLayout::Ra2x : BoardLayout::Ra1x;
    } else if (a == "--dos-drive") {
      std::string d = value();
      if (d.size() != 1 || !std::isalpha(static_cast<unsigned char>(d[0])))
        Fail("--dos-drive takes one letter");
      o.dos_drive = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
    } else if (!a.empty() && a[0] == '-') {
      Fail("unknown option " + a + " (see --help)");
    } else if (o.dir.empty()) {
      o.dir = a;
    } else {
      Fail("only one directory, please (see --help)");
    }
  }
  if (o.dir.empty()) Fail("which directory? (see --help)");
  while (o.dir.size() > 1 && o.dir.back() == '/') o.dir.pop_back();
  if (o.caller < 1 || o.caller > o.users) Fail("--caller must name one of the users");
  if (o.baud < 0) o.baud = o.port == "COM0" ? 0 : 38400;
  return o;
}

// A word as a shell reads it back: bare when it holds nothing the shell
// would take apart, else in single quotes (C:\ and a directory with a blank).
std::string ShellWord(std::string_view word) {
  const bool bare = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+:,=@%", c) != nullptr;
  });
  if (bare) return std::string(word);
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// An absolute path without its "." and ".." steps, as a reader would write it.
std::string TidyPath(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string tidy;
  for (const std::string& step : steps) tidy += "/" + step;
  return tidy.empty() ? "/" : tidy;
}

// How the hints name a program: by its path beside this vek_mkboard (an
// install keeps them in one bin/, the build tree in BUILD_FOLDER/ beside
// tools/), and by its bare name when this one was found on PATH or the
// program is nowhere near, so that a pasted hint runs what it says.
std::string ProgramName(const char* self, const char* name, const char* build_folder) {
  const std::string invoked = self ? self : "";
  const std::size_t slash = invoked.rfind('/');
  if (slash == std::string::npos) return name;
  std::string dir = invoked.substr(0, slash);
  if (invoked[0] != '/') dir = vek::platform::CurrentDirectory() + "/" + dir;
  for (const std::string& candidate :
       {dir + "/" + name, dir + "/../" + build_folder + "/" + name}) {
    if (vek::platform::FileExists(candidate)) return ShellWord(TidyPath(candidate));
  }
  return name;
}

// The commands that run the programs on the board just made, each ready to
// paste into a shell. COM0 is a local call on this terminal; any other port
// is a remote line, which the door would look for on the serial port
// /dev/ttyS<n-1> unless VEK_COMn names an endpoint: a telnet one here.
void PrintHints(const Options& o, const char* self) {
  const std::string dir = ShellWord(o.dir);
  const std::string node = ShellWord(o.dir + "/NODE1");
  std::string env = "RA=" + ShellWord(o.dos_drive ? std::string(1, o.dos_drive) + ":\\" : o.dir);
  if (o.dos_drive) {
    std::printf("Its files name drive %c:, which is %s: the commands set VEK_DRIVE_%c.\n", o.dos_drive,
                o.dir.c_str(), o.dos_drive);
    env += std::string(" VEK_DRIVE_") + o.dos_drive + "=" + dir;
  }
  const std::string prg = ProgramName(self, "vek_prg", "maint");
  const std::string door = ProgramName(self, "vek_door", "door");
  std::printf("Maintenance run:  cd %s && %s %s /L /M2\n", dir.c_str(), env.c_str(), prg.c_str());
  if (o.port == "COM0") {
    std::printf("Door (local call): cd %s && %s %s\n", node.c_str(), env.c_str(), door.c_str());
    return;
  }
  const char n = o.port[3];
  std::printf("Door (telnet call on %s): cd %s && %s VEK_COM%c=tcp-listen:127.0.0.1:2323 %s\n",
              o.port.c_str(), node.c_str(), env.c_str(), n, door.c_str());
  std::printf("  then, in another terminal: telnet 127.0.0.1 2323\n");
  std::printf("  (the door asks the caller's terminal whether it takes UTF-8; add ,utf8 or ,cp437 to force either)\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options o = Parse(argc, argv);
  if (!o.dir.empty() && o.dir[0] != '/') {
    std::string cwd = vek::platform::CurrentDirectory();
    o.dir = cwd + "/" + o.dir;
  }
  const char* const deepest = o.layout == BoardLayout::Ra2x ? "/JAM/RATIO" : "/MSGBASE/";
  if (!o.dos_drive && (o.dir.size() + std::strlen(deepest)) > 60)
    Fail("the board's directory names would pass the 60 characters CONFIG.RA has room for; "
         "use --dos-drive X and set VEK_DRIVE_X=" + o.dir);

  MakeDirectory(o.dir + "/MSGBASE");
  MakeDirectory(o.dir + "/TEXT");
  MakeDirectory(o.dir + "/NODE1");
  if (o.layout == BoardLayout::Ra2x) MakeDirectory(o.dir + "/JAM");

  SystemConfig config = MakeConfig(o);
  WriteOrFail(o.dir + "/CONFIG.RA", config.bytes.data(), config.bytes.size());

  std::vector<UserRecord> users = MakeUsers(o);
  std::string user_bytes;
  for (const UserRecord& u : users)
    user_bytes.append(reinterpret_cast<const char*>(u.bytes.data()), u.bytes.size());
  WriteText(o.dir + "/MSGBASE/USERS.BBS", user_bytes);

  // MESSAGES.RA: one record per board, the board's name first.
  const char* const boards[] = {"General chat", "Sysop letters", "Files", "Ratio news",
                                "Local news"};
  std::string board_bytes;
  if (o.layout == BoardLayout::Ra1x) {
    for (const char* name : boards) {
      vek::BoardRecord record;
      record.SetName(name);
      board_bytes.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
    }
  } else {
    // 2.x: each area names its own number; the last one keeps its mail in JAM.
    uint16_t number = 0;
    auto add = [&](const char* name, bool jam) {
      vek::MessageAreaRecord record;
      record.SetAreaNum(++number);
      record.SetName(name);
      if (jam) {
        record.SetAttribute(vek::kAreaAttrJam);
        record.SetJamBase(BoardDirName(o, "JAM") + "RATIO");
      }
      board_bytes.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
    };
    for (const char* name : boards) add(name, false);
    add("Ratio letters (JAM)", true);
  }
  // The board list lives in the system directory (RA), beside CONFIG.RA.
  WriteText(o.dir + "/MESSAGES.RA", board_bytes);

  WriteText(o.dir + "/VEK.CTL", kControl);
  WriteText(o.dir + "/VEK_PRG.UP", kUpLetter);
  WriteText(o.dir + "/VEK_PRG.DOW", kDownLetter);

  // Line 1 has the caller; line 2 someone else.
  const UserRecord& caller = users[static_cast<size_t>(o.caller - 1)];
  std::string useron;
  for (int line = 1; line <= 2; ++line) {
    vek::UseronRecord r(o.layout);
    r.SetName(line == 1 ? caller.Name().view() : std::string_view("Nobody Else"));
    useron.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  }
  WriteText(o.dir + "/USERON.BBS", useron);

  ExitInfo exit_info(o.layout);
  std::copy(caller.bytes.begin(), caller.bytes.end(), exit_info.bytes.begin() + exit_info.T().User);
  auto user = exit_info.User();
  uint8_t attr = static_cast<uint8_t>(user.Attribute() & ~0x08);
  if (!o.plain && !o.avatar) attr |= 0x08;
  user.SetAttribute(attr);
  user.SetAttribute2(o.avatar ? 0x02 : 0x00);
  user.SetElapsed(5);
  exit_info.SetBaudRate(static_cast<uint16_t>(o.baud));
  exit_info.SetTotalCalls(12345);
  exit_info.SetLastCaller("Anne Black");
  exit_info.SetTimeLimit(55);
  // The caller's USERS.BBS record, from 0, as the board leaves it.
  exit_info.SetCallerRecord(static_cast<int16_t>(o.caller - 1));
  exit_info.SetNextEventTime("03:00");
  exit_info.SetNextEventErrorlevel(100);
  exit_info.SetCreationTime("12:00");
  exit_info.SetHandle("Johnny");
  exit_info.SetExtraText("Sample caller of the Vekmark board");
  exit_info.SetFirstCallDate("01-15-93");
  exit_info.SetBirthDate("07-04-70");
  WriteOrFail(o.dir + "/NODE1/EXITINFO.BBS", exit_info.bytes.data(), exit_info.bytes.size());

  std::string dorinfo = "Vekmark Sample BBS\r\nSam\r\nSysop\r\n" + o.port + "\r\n" +
                        std::to_string(o.baud) + " BAUD,N,8,1\r\n0\r\n" +
                        vek::UpperCase(vek::Words(caller.Name(), 1, 1)).str() + "\r\n" +
                        vek::UpperCase(vek::Words(caller.Name(), 2, 5)).str() + "\r\n" +
                        caller.Location().str() + "\r\n1\r\n" +
                        std::to_string(caller.Security()) + "\r\n55\r\n";
  WriteText(o.dir + "/NODE1/DORINFO1.DEF", dorinfo);

  std::printf("Sample board written to %s (%d users, RemoteAccess %s layout).\n", o.dir.c_str(), o.users,
              o.layout == BoardLayout::Ra2x ? "2.x" : "1.x");
  PrintHints(o, argv[0]);
  return 0;
}
