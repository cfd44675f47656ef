// The 1.x offsets of the board's records by name, as the board lists them:
// the tests' oracle for the layout tables in board/board_records.h, kept
// here so that a wrong offset there is not copied into what checks it.
#pragma once

#include <cstddef>

namespace vek {

namespace user_field {
constexpr std::size_t kSize = 158;
constexpr std::size_t Name = 0, Location = 36, DataPhone = 78, VoicePhone = 91, LastTime = 104,
                      LastDate = 110, Attribute = 119, Flags = 120, Credit = 124,
                      MsgsPosted = 128, HighRead = 130, Security = 132, TimesCalled = 134,
                      Uploads = 136, Downloads = 138, UploadsK = 140, DownloadsK = 142,
                      Elapsed = 146, ScreenLength = 148, Attribute2 = 151, Group = 152;
}  // namespace user_field

namespace config_field {
constexpr std::size_t kSize = 3186;
constexpr std::size_t VersionID = 0, PagingStart = 595, PagingEnd = 601, TextFileDir = 812,
                      MessageBaseDir = 995, SystemName = 1258, SysopName = 1374,
                      Monochrome = 1473, DirectVideo = 1475, SnowCheck = 1476,
                      InactivitySeconds = 1479, StatusForeground = 1524,
                      StatusBackground = 1525, WindowForeground = 1528,
                      WindowBackground = 1529, MultiLine = 1538, MorePrompt = 2588;
constexpr std::size_t kSystemNameRoom = SysopName - SystemName - 1;
constexpr std::size_t kSysopNameRoom = Monochrome - SysopName - 1;
}  // namespace config_field

namespace exit_field {
constexpr std::size_t kSize = 1493;
constexpr std::size_t BaudRate = 0, TotalCalls = 2, LastCaller = 6, User = 241,
                      NextEventTime = 400, NextEventErrorlevel = 406, TimeLimit = 435,
                      ExtraCount1 = 449, ExtraCount2 = 451, CreationTime = 453, WantChat = 475,
                      Handle = 929, ExtraText = 965, FirstCallDate = 1046, BirthDate = 1080,
                      ExtraDate = 1089, SysopNext = 1183;
constexpr std::size_t kLastCallerRoom = User - LastCaller - 1;
}  // namespace exit_field

namespace useron_field {
constexpr std::size_t kSize = 67;
constexpr std::size_t Name = 0;
}  // namespace useron_field

}  // namespace vek
