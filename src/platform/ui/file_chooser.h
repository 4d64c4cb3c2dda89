// The file choosers: open a file, or name one to save under. On a display they are GTK's
// chooser; headless the script answers (`dialog open PATH`, `dialog save PATH`, or
// `dialog open cancel`; a relative PATH is taken from the current folder), an answer of
// another kind stays queued, and no answer cancels. Paths in and out are in the program's
// Windows form (CP932, '\'); a chosen path is absolute.
// A name is taken as the game folder maps it, in any case: a save asks before it replaces the
// file that name reaches, and the question names that file. A name the program's paths cannot
// hold (longer than kMaxChosenPath, or of characters CP932 lacks) and a save onto a folder
// are refused with a box. After a refusal or a kept file the chooser stays open (headless,
// the script's next answer of the kind is taken). A chooser that fails counts as a cancel.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

constexpr std::size_t kMaxChosenPath = 259;

struct FileChooserRequest {
    bool save = false;
    std::string title;  // CP932
    // Description and patterns ("*.stg4_*;*.rpl4_*"), matched without regard to case.
    std::vector<std::pair<std::string, std::string>> filters;
    std::string initialFolder;  // Windows form; relative to the current folder, or empty
    std::string proposedName;   // save: the name offered first
    // Save: the extension a name chosen without one is given ("rpl4_747"), empty for none.
    // The question before a file is replaced asks about the file with it, the one written.
    std::string defaultExtension;
};

struct FileChooserResult {
    bool chosen = false;
    std::string path;  // absolute, Windows form
};

FileChooserResult ChooseFile(const FileChooserRequest& request);

// The absolute Windows form of a program path (relative ones from the current folder).
std::string AbsoluteProgramPath(const std::string& path);
// `path` with "." and `extension` added when its last component has no extension (and
// `extension` is not empty); either separator, '\\' or '/', ends a component.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);
// Whether a file name matches one of the ';'-separated patterns, in any case.
bool MatchesFilePatterns(const std::string& name, const std::string& patterns);

}  // namespace plat
