#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report_settings.h"

namespace tesmora {

// At most this many tables in a family.
constexpr std::size_t MaxFamilyTables = 1000;

// The values of options that are more than one number. Each returns the
// problem as the user reads it, empty when the value is good.

// A list's items between its commas; "a," has an empty last item.
std::vector<std::string> CommaItems(const std::string& text);

// --header, --plot and --csv name a file: a path that ends in a separator,
// "." or ".." names a directory whether or not one is there.
std::string FileNameProblem(const std::string& option, const std::string& path);

// A file name whose extension is another format's (p.png): the SVG inside
// would be read as that. No extension, or ".svg" in any case, is fine.
bool NamesAnotherFormat(const std::string& path);

// A finite number above 0, into out.
std::string Positive(const std::string& option, const std::string& text, double& out);

// --load R=OHMS,L=HENRY[,C=FARAD].
std::string ParseLoad(const std::string& text, Load& load);

// --usin-steps A:B:STEP and --usin-list V1,V2,...: the family's Usin texts.
std::string ParseUsinSteps(const std::string& text, std::vector<std::string>& family);
std::string ParseUsinList(const std::string& text, std::vector<std::string>& family);

}  // namespace tesmora
