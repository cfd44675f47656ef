// The test reader and writer of JAM bases.
#include "tests/msgbase/jam_reader.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>

namespace vek::testing_support {
namespace {

// Builds the value from the highest byte down, so the bytes 2C 01 00 00 give 300. The cast to
// uint8_t keeps a char above 7F from sign-extending into the higher bits. There is no bounds check
// here: the caller must know that four bytes exist at that offset.
uint32_t U32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, uint16_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>(v >> 8);
}
// Overwrites four bytes in place where Put32 appends, so the string must already reach past them.
void Set32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string FileBytes(const std::filesystem::path& file) {
  return testing_support::ReadFile(file);
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Appends to the whole name rather than replacing an extension, so a base called "a.b" gives
// "a.b.jhr".
std::filesystem::path WithExtension(const std::filesystem::path& base, const char* extension) {
  return base.string() + extension;
}

std::string Message::Field(uint16_t lo_id) const {
  for (const Subfield& f : subfields)
    if (f.lo_id == lo_id) return f.data;
  return "";
}

// The result for no bytes is the starting register, 0xFFFFFFFF, since the loop never runs and
// nothing is inverted at the end.
uint32_t ReferenceCrc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (char ch : bytes) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
  }
  return crc;
}

// Follows each index record to its header, subfields and text, checking every range before reading
// it. The first thing out of range stops the read with a problem and ok still false; messages
// collected up to then stay in the result. Signatures, CRCs and counters are stored as found, not
// judged, so a test has to compare them itself.
Base ReadBase(const std::filesystem::path& base) {
  Base out;
  const std::string jhr = FileBytes(WithExtension(base, ".jhr"));
  const std::string jdt = FileBytes(WithExtension(base, ".jdt"));
  const std::string jdx = FileBytes(WithExtension(base, ".jdx"));
  if (jhr.size() < 1024) {
    out.problem = ".jhr shorter than its 1024-byte header";
    return out;
  }
  out.signature = jhr.substr(0, 4);
  out.date_created = U32(jhr, 4);
  out.mod_counter = U32(jhr, 8);
  out.active_msgs = U32(jhr, 12);
  out.password_crc = U32(jhr, 16);
  out.base_msg_num = U32(jhr, 20);
  out.reserved = jhr.substr(24, 1000);
  if (jdx.size() % 8 != 0) {
    out.problem = ".jdx is no whole number of 8-byte records";
    return out;
  }
  for (std::size_t at = 0; at < jdx.size(); at += 8) {
    Message m;
    m.to_crc = U32(jdx, at);
    m.hdr_offset = U32(jdx, at + 4);
    // Both words must be tested: an empty addressee also has the CRC 0xFFFFFFFF, but its header
    // offset is real. A removed record still takes its place in messages, which keeps positions
    // equal to index entries; its header fields stay at their defaults.
    if (m.to_crc == 0xFFFFFFFF && m.hdr_offset == 0xFFFFFFFF) {
      m.removed = true;
      out.messages.push_back(m);
      continue;
    }
    const std::size_t h = m.hdr_offset;
    if (h + 76 > jhr.size()) {
      out.problem = "index record " + std::to_string(at / 8) + " points past the .jhr";
      return out;
    }
    m.signature = jhr.substr(h, 4);
    m.revision = U16(jhr, h + 4);
    m.reserved_word = U16(jhr, h + 6);
    m.subfield_len = U32(jhr, h + 8);
    m.times_read = U32(jhr, h + 12);
    m.msgid_crc = U32(jhr, h + 16);
    m.reply_crc = U32(jhr, h + 20);
    m.reply_to = U32(jhr, h + 24);
    m.reply_1st = U32(jhr, h + 28);
    m.reply_next = U32(jhr, h + 32);
    m.date_written = U32(jhr, h + 36);
    m.date_received = U32(jhr, h + 40);
    m.date_processed = U32(jhr, h + 44);
    m.number = U32(jhr, h + 48);
    m.attribute = U32(jhr, h + 52);
    m.attribute2 = U32(jhr, h + 56);
    m.txt_offset = U32(jhr, h + 60);
    m.txt_len = U32(jhr, h + 64);
    m.password_crc = U32(jhr, h + 68);
    m.cost = U32(jhr, h + 72);
    std::size_t sub = h + 76;
    // SubfieldLen counts the 8-byte heads as well as the data, so names of 5, 3 and 5 characters
    // make 3 * 8 + 13 = 37.
    const std::size_t sub_end = sub + m.subfield_len;
    if (sub_end > jhr.size()) {
      out.problem = "subfields of message " + std::to_string(m.number) + " run past the .jhr";
      return out;
    }
    while (sub < sub_end) {
      if (sub + 8 > sub_end) {
        out.problem = "a subfield head is cut";
        return out;
      }
      Subfield f;
      f.lo_id = U16(jhr, sub);
      f.hi_id = U16(jhr, sub + 2);
      const uint32_t len = U32(jhr, sub + 4);
      if (sub + 8 + len > sub_end) {
        out.problem = "a subfield runs past SubfieldLen";
        return out;
      }
      f.data = jhr.substr(sub + 8, len);
      m.subfields.push_back(f);
      sub += 8 + len;
    }
    // Widened before adding, so that a large offset and length do not wrap around in 32 bits and
    // pass the check.
    if (std::size_t{m.txt_offset} + m.txt_len > jdt.size()) {
      out.problem = "text of message " + std::to_string(m.number) + " runs past the .jdt";
      return out;
    }
    m.text = jdt.substr(m.txt_offset, m.txt_len);
    out.messages.push_back(m);
  }
  out.ok = true;
  return out;
}

void CreateBase(const std::filesystem::path& base, uint32_t base_msg_num, uint32_t mod_counter,
                uint32_t date_created) {
  // The signature is four bytes with a closing zero, which is added separately because the literal
  // is taken at length 3.
  std::string header("JAM", 3);
  header += '\0';
  Put32(header, date_created);
  Put32(header, mod_counter);
  Put32(header, 0);
  Put32(header, 0xFFFFFFFF);
  Put32(header, base_msg_num);
  // The fields above fill 24 bytes; these 1000 bring the header to the 1024 that ReadBase demands.
  header.append(1000, '\0');
  WriteFileBytes(WithExtension(base, ".jhr"), header);
  WriteFileBytes(WithExtension(base, ".jdt"), "");
  WriteFileBytes(WithExtension(base, ".jdx"), "");
  WriteFileBytes(WithExtension(base, ".jlr"), "");
}

// Needs a base that CreateBase has made, since it reads the first number and the counters from the
// .jhr header. It loads the three files, extends them in memory and writes them back whole.
void AppendMessage(const std::filesystem::path& base, const NewMessage& message) {
  std::string jhr = FileBytes(WithExtension(base, ".jhr"));
  std::string jdt = FileBytes(WithExtension(base, ".jdt"));
  std::string jdx = FileBytes(WithExtension(base, ".jdx"));

  std::string subfields;
  for (auto [id, data] : {std::pair<uint16_t, const std::string*>{kSenderName, &message.from},
                          {kReceiverName, &message.to},
                          {kSubject, &message.subject}}) {
    Put16(subfields, id);
    Put16(subfields, 0);
    Put32(subfields, static_cast<uint32_t>(data->size()));
    subfields += *data;
  }
  // Numbers follow index positions, removed records included: with a first number of 1 and two
  // records (16 bytes), the next message is 3.
  const uint32_t number = U32(jhr, 20) + static_cast<uint32_t>(jdx.size() / 8);
  std::string h("JAM", 3);
  h += '\0';
  Put16(h, 1);
  Put16(h, 0);
  Put32(h, static_cast<uint32_t>(subfields.size()));
  Put32(h, 0);           // TimesRead
  Put32(h, 0xFFFFFFFF);  // MSGIDcrc
  Put32(h, 0xFFFFFFFF);  // REPLYcrc
  Put32(h, 0);
  Put32(h, 0);
  Put32(h, 0);
  Put32(h, message.date);
  Put32(h, message.date);
  Put32(h, message.date);
  Put32(h, number);
  Put32(h, message.attribute | (message.removed ? kDeleted : 0));
  Put32(h, 0);
  Put32(h, static_cast<uint32_t>(jdt.size()));
  Put32(h, static_cast<uint32_t>(message.text.size()));
  Put32(h, 0xFFFFFFFF);
  Put32(h, 0);
  // Taken before the header is appended, so it is where this header starts: 1024 for the first
  // message, and 1024 + 76 + 37 = 1137 for the second if the first has 37 bytes of subfields.
  const uint32_t offset = static_cast<uint32_t>(jhr.size());
  jhr += h + subfields;
  jdt += message.text;
  // A removed message keeps its header and text in the files, but the index no longer leads to
  // them and the active count does not rise.
  if (message.removed) {
    Put32(jdx, 0xFFFFFFFF);
    Put32(jdx, 0xFFFFFFFF);
  } else {
    Put32(jdx, ReferenceCrc32(message.to));
    Put32(jdx, offset);
    Set32(jhr, 12, U32(jhr, 12) + 1);
  }
  // The modification counter goes up for a removed message too.
  Set32(jhr, 8, U32(jhr, 8) + 1);
  // Text, then header, then index, so that nothing written points at bytes not yet in their file.
  WriteFileBytes(WithExtension(base, ".jdt"), jdt);
  WriteFileBytes(WithExtension(base, ".jhr"), jhr);
  WriteFileBytes(WithExtension(base, ".jdx"), jdx);
}

}  // namespace vek::testing_support
