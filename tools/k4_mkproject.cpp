// k4-mkproject DIR [--data] [--text-menu] [--crowd=KIND:N[:SEED]]... [--volley=FORM:R:C:P]...:
// writes the sample game into DIR, which must be missing or empty. --text-menu makes the
// variant whose title menu is drawn as text. --crowd adds a crowd stage of the benchmarks
// (tools/gen/crowd_stages.h) to data/stg4/ as crowd-KIND-N[-sSEED].stg4, --volley a volley of
// R rows × C columns in P passes as volley-FORM-R-C-P.stg4 (both need --data).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gen/crowd_stages.h"
#include "gen/project.h"
#include "gen/sample_records.h"

namespace {

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    std::stringstream in(text);
    for (std::string field; std::getline(in, field, ':');) fields.push_back(field);
    return fields;
}

struct ExtraStage {
    std::string name;
    cEdStage stage;
};

// The stage an option asks for; false with a reason on stderr.
bool MakeExtraStage(const std::string& option, ExtraStage* extra) {
    const bool crowd = option.rfind("--crowd=", 0) == 0;
    const std::vector<std::string> f = Fields(option.substr(option.find('=') + 1));
    if (crowd && (f.size() == 2 || f.size() == 3)) {
        const int n = std::atoi(f[1].c_str());
        const auto seed = static_cast<std::uint32_t>(f.size() == 3 ? std::atol(f[2].c_str()) : 0);
        if (n > 0 && gen::MakeCrowdStage(f[0], n, seed, &extra->stage)) {
            extra->name = gen::CrowdStageName(f[0], n, seed);
            return true;
        }
    } else if (!crowd && f.size() == 4) {
        const int rows = std::atoi(f[1].c_str());
        const int columns = std::atoi(f[2].c_str());
        const int passes = std::atoi(f[3].c_str());
        if (rows >= 1 && rows <= 127 && columns >= 1 && passes >= 1 && passes <= 21 &&
            gen::MakeVolleyStage(f[0], rows, columns, passes, &extra->stage)) {
            extra->name = "volley-" + f[0] + "-" + f[1] + "-" + f[2] + "-" + f[3];
            return true;
        }
    }
    std::fprintf(stderr, "k4-mkproject: cannot make %s\n", option.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    gen::ProjectOptions options;
    const char* dir = nullptr;
    std::vector<std::string> extra;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0) {
            options.data = true;
        } else if (std::strcmp(argv[i], "--text-menu") == 0) {
            options.textMenu = true;
        } else if (std::strncmp(argv[i], "--crowd=", 8) == 0 ||
                   std::strncmp(argv[i], "--volley=", 9) == 0) {
            extra.push_back(argv[i]);
        } else if (!dir && argv[i][0] != '-') {
            dir = argv[i];
        } else {
            usage = true;
        }
    }
    if (!dir || usage || (!extra.empty() && !options.data)) {
        std::fprintf(stderr,
                     "usage: k4-mkproject DIR [--data] [--text-menu] [--crowd=KIND:N[:SEED]]... "
                     "[--volley=FORM:ROWS:COLUMNS:PASSES]... (stages need --data)\n");
        return 2;
    }
    // The stages are made first: a bad one writes nothing.
    std::vector<ExtraStage> stages(extra.size());
    for (std::size_t i = 0; i < extra.size(); ++i)
        if (!MakeExtraStage(extra[i], &stages[i])) return 1;
    std::string error;
    if (!gen::MakeProject(dir, options, &error)) {
        std::fprintf(stderr, "k4-mkproject: %s\n", error.c_str());
        return 1;
    }
    for (ExtraStage& stage : stages) {
        if (!gen::WriteExtraStage(std::string(dir) + "/data/stg4/" + stage.name + ".stg4_000",
                                  stage.stage)) {
            std::fprintf(stderr, "k4-mkproject: cannot write %s\n", stage.name.c_str());
            return 1;
        }
    }
    return 0;
}
