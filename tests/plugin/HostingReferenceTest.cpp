// The host authors' reference (docs/hosting.md) against the module: each
// effect's parameter table lists exactly the descriptor's own keys with their
// descriptions, and its "new" column is what GetParameter answers on a new
// instance. Rows are read from the Markdown as a host author reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/EffectDescriptor.h"

namespace fx {
namespace {

struct Row {
    std::string key, description, fresh;
};

// Effect name -> rows of its "### `Name` (index N)" section.
std::map<std::string, std::vector<Row>> ReadParameterTables(const std::string& path) {
    std::ifstream file(path);
    std::map<std::string, std::vector<Row>> tables;
    const std::regex heading(R"(^### `(\w+)` \(index \d+\)$)");
    // | `key` | description | kind | unit / range | new | read |
    const std::regex row(R"(^\| `(\w+)` \| ([^|]*) \| [^|]* \| [^|]* \| ([^|]*) \| [^|]* \|$)");
    std::string line, effect;
    std::smatch match;
    while (std::getline(file, line)) {
        if (std::regex_match(line, match, heading)) effect = match[1];
        else if (line.rfind("## ", 0) == 0) effect.clear();
        else if (!effect.empty() && std::regex_match(line, match, row))
            tables[effect].push_back({match[1], match[2], match[3]});
    }
    return tables;
}

std::vector<EffectDescriptor> Descriptors() {
    std::vector<EffectDescriptor> descriptors(static_cast<std::size_t>(GetNumberOfEffects()));
    for (std::size_t i = 0; i < descriptors.size(); ++i)
        GetEffect(static_cast<std::int32_t>(i), &descriptors[i]);
    return descriptors;
}

// What GetParameter answers on `effect`, in the reference's words.
std::string Answer(Effect& effect, const std::string& key) {
    int marker = 0;
    ParameterValue value{"untouched", &marker};
    effect.GetParameter(key.c_str(), &value);
    if (value.object != &marker) return value.object == nullptr ? "null `object`" : "an `object`";
    if (value.text == "untouched") return "not answered";
    return "`\"" + value.text + "\"`";
}

TEST(HostingReference, ParameterTablesMatchTheDescriptorsAndNewInstances) {
    const auto tables = ReadParameterTables(FX_DOCS_DIR "/hosting.md");
    ASSERT_EQ(tables.size(), 7u) << "one parameter table per effect";
    for (const EffectDescriptor& descriptor : Descriptors()) {
        SCOPED_TRACE(descriptor.name);
        ASSERT_TRUE(tables.count(descriptor.name));
        const std::vector<Row>& rows = tables.at(descriptor.name);
        std::map<std::string, std::string> listed;  // key -> description; File once
        for (std::uint32_t p = 3; p < descriptor.parameterCount; ++p)
            listed[descriptor.parameters[p].name] = descriptor.parameters[p].description;
        ASSERT_EQ(rows.size(), listed.size());

        const std::unique_ptr<Effect> effect(descriptor.factory());
        for (const char* common : {"TStart", "TEnd", "Priority"})
            EXPECT_EQ(Answer(*effect, common), "`\"0.000000\"`") << common;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key);
            ASSERT_TRUE(listed.count(row.key));
            EXPECT_EQ(row.description, listed[row.key]);
            EXPECT_EQ(row.fresh, Answer(*effect, row.key));
        }
    }
}

}  // namespace
}  // namespace fx
