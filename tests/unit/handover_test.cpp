#include "lock/handover.h"

#include <gtest/gtest.h>

#include "platform/roles.h"

namespace {

using lock::DecodeHandover;
using lock::EncodeHandover;
using lock::Handover;
using platform::Invocation;
using platform::ParseInvocation;
using platform::Role;
using platform::RoleHandles;

TEST(HandoverTest, WhatALockOpenedWithComesBackExactly) {
  lock::KeyboardSettings keyboard;
  keyboard.before.flags = {0x7E, std::nullopt, 0, 0xFFFFFFFF, 0x1};  // one feature that could not be read
  keyboard.locked.flags = {0x7A, std::nullopt, 0, 0xFFFFFFFB, 0x1};
  const Handover cases[] = {
      {std::string("9GR\0\xF3\xB0\x80\x80", 8), {true, 7, true, true, -3}, keyboard},  // a NUL, a private-use character
      {std::string(), {}, {}},                                                 // an empty password opens with Enter
      {std::nullopt, {false, 2147483647, false, false, -2147483647 - 1}, {}},  // Null opens nothing
  };
  for (const Handover& h : cases) EXPECT_EQ(DecodeHandover(EncodeHandover(h)), h);
  EXPECT_NE(DecodeHandover(EncodeHandover({std::string(), {}, {}})), DecodeHandover(EncodeHandover({std::nullopt, {}, {}})));
}

TEST(HandoverTest, BytesThatAreNotAHandoverAreRefused) {
  const std::vector<std::uint8_t> good = EncodeHandover({"abc", {}, {}});
  const std::size_t keyboard = 10, password = good.size() - 7;  // where each begins
  auto changed = [&](auto change) {
    std::vector<std::uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  const std::vector<std::uint8_t> cases[] = {
      {},
      changed([](auto& b) { b[0] = 2; }),                // another version
      changed([](auto& b) { b[1] |= 0x10; }),            // an unknown flag
      changed([](auto& b) { b.pop_back(); }),            // cut short
      changed([](auto& b) { b.push_back(0); }),          // something after it
      changed([&](auto& b) { b[password] = 0xFF; }),     // a password longer than the bytes
      changed([&](auto& b) { b[keyboard] = 2; }),        // a keyboard setting neither there nor absent
      changed([&](auto& b) { b[keyboard + 1] = 1; }),    // a value for a setting that could not be read
      changed([](auto& b) { b[1] &= ~1; }),              // no password, yet its text
  };
  for (const auto& bytes : cases) EXPECT_EQ(DecodeHandover(bytes), std::nullopt) << ::testing::PrintToString(bytes);
}

TEST(RolesTest, OnlyAWellFormedRoleArgumentIsARole) {
  const std::string nonce = "0123456789abcdef0123456789abcdef";
  const RoleHandles handles{0x1a4, 0x1a8, 0x1ac, nonce};
  const struct {
    std::string arguments;
    Invocation expected;
  } cases[] = {
      {RoleArguments(Role::Guardian, handles), {Role::Guardian, handles}},
      {RoleArguments(Role::TakeOver, handles), {Role::TakeOver, handles}},
      {LauncherArguments(0x2c, Role::Guardian, handles), {Role::Launcher, handles, Role::Guardian, 0x2c}},
      {"/guardian:1a4,1a8,1ac," + nonce, {Role::Guardian, handles}},
      // The program itself takes no command line: anything else starts it as usual.
      {"", {}},
      {"/guardian", {}},
      {"/guardian:1a4,1a8," + nonce, {}},                       // a handle missing
      {"/guardian:1a4,1a8,0," + nonce, {}},                     // a null handle
      {"/guardian:1a4,1a8,1ag," + nonce, {}},                   // not hexadecimal
      {"/guardian:1a4,1a8,1ac,0123456789ABCDEF0123456789ABCDEF", {}},  // the nonce as we never write it
      {"/guardian:1a4,1a8,1ac," + nonce.substr(1), {}},          // a digit short
      {"/guardian:1a4,1a8,1ac," + nonce + " extra", {}},
      {"/launch:2c", {}},
      {"/launch:2c /launch:2c /guardian:1a4,1a8,1ac," + nonce, {}},
      {"/launch:0 /guardian:1a4,1a8,1ac," + nonce, {}},
      {"/GUARDIAN:1a4,1a8,1ac," + nonce, {}},
      {"C:\\Users\\me\\Documents\\notes.txt", {}},  // a file dropped on the program
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInvocation(c.arguments), c.expected) << c.arguments;
}

}  // namespace
