#pragma once

#include <string>

namespace tesmora {

// What --help prints: made from the option table, so every option has its
// line there.
std::string UsageText();

struct OptionGroup;
// One group's part of it: the heading, then each option's head ("  -C,
// --directory DIR") with its help from the 23rd column on, a longer head
// followed by two spaces; an option without help of its own joins the head
// before it ("--hex, --dec").
std::string GroupHelp(const OptionGroup& group);

}  // namespace tesmora
