// A JAM base reader and writer for tests, written from the published format
// description on its own (its own byte helpers, a bitwise CRC), so that what
// the poster writes is checked by code that shares nothing with it, and
// existing bases are built without the poster.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vek::testing_support {

inline constexpr uint32_t kLocal = 0x00000001, kPrivate = 0x00000004, kDeleted = 0x80000000;
// MSG_TYPELOCAL: for local use only, not for export (a tosser's scan leaves
// such a message where it is, whatever the area is configured as).
inline constexpr uint32_t kTypeLocal = 0x00800000;
inline constexpr uint16_t kSenderName = 2, kReceiverName = 3, kSubject = 6;

struct Subfield {
  uint16_t lo_id = 0, hi_id = 0;
  std::string data;
};

struct Message {
  // From the .jdx record.
  uint32_t to_crc = 0, hdr_offset = 0;
  bool removed = false;  // the index record is 0xFFFFFFFF twice
  // From the fixed header.
  std::string signature;
  uint16_t revision = 0, reserved_word = 0;
  uint32_t subfield_len = 0, times_read = 0, msgid_crc = 0, reply_crc = 0, reply_to = 0,
           reply_1st = 0, reply_next = 0, date_written = 0, date_received = 0, date_processed = 0,
           number = 0, attribute = 0, attribute2 = 0, txt_offset = 0, txt_len = 0, password_crc = 0,
           cost = 0;
  std::vector<Subfield> subfields;
  std::string text;

  // The data of the first subfield with that LoID, or "" when none.
  std::string Field(uint16_t lo_id) const;
};

struct Base {
  bool ok = false;
  std::string problem;  // why it could not be read
  std::string signature;
  uint32_t date_created = 0, mod_counter = 0, active_msgs = 0, password_crc = 0, base_msg_num = 0;
  std::string reserved;  // the 1000 bytes after the fields
  std::vector<Message> messages;  // one per .jdx record, in order
};

// Reads <base>.jhr, .jdt and .jdx (lower-case extensions).
Base ReadBase(const std::filesystem::path& base);

// CRC-32 over the bytes with A-Z lower-cased, register from 0xFFFFFFFF, no
// final inversion, bit by bit.
uint32_t ReferenceCrc32(std::string_view bytes);

struct NewMessage {
  std::string from, to, subject, text;  // text with CR line ends
  uint32_t attribute = kLocal;
  uint32_t date = 0;
  bool removed = false;  // written as a deleted message with a 0xFFFFFFFF index record
};

// Creates an empty base (the four files) with these header values.
void CreateBase(const std::filesystem::path& base, uint32_t base_msg_num, uint32_t mod_counter,
                uint32_t date_created);
// Appends one message as another message program would, updating the base
// header's counters.
void AppendMessage(const std::filesystem::path& base, const NewMessage& message);

// The whole of a file, and writing one back (fixtures for cut-off posts).
std::string FileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);
std::filesystem::path WithExtension(const std::filesystem::path& base, const char* extension);

}  // namespace vek::testing_support
