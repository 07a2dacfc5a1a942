// Options of the form "--name value" and switches "--name", with the plain arguments apart.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zr9::cli {

struct Parsed_Options {
    std::vector<std::string> plain;
    std::map<std::string, std::string> values;
    std::set<std::string> switches;
    std::string problem; // empty when the arguments were understood

    std::optional<std::string> Value(const std::string& name) const {
        auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    bool Has(const std::string& name) const { return switches.count(name) > 0; }
};

// `with_value` names the options that take a value, `flags` the switches; anything else
// beginning with "--" is a problem.
inline Parsed_Options Parse_Options(const std::vector<std::string>& args,
                                    const std::set<std::string>& with_value,
                                    const std::set<std::string>& flags) {
    Parsed_Options parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            parsed.plain.push_back(arg);
        } else if (with_value.count(arg)) {
            if (i + 1 >= args.size()) {
                parsed.problem = arg + " needs a value";
                return parsed;
            }
            parsed.values[arg] = args[++i];
        } else if (flags.count(arg)) {
            parsed.switches.insert(arg);
        } else {
            parsed.problem = "unknown option " + arg;
            return parsed;
        }
    }
    return parsed;
}

} // namespace zr9::cli
