/*
 * Turns the entries of one parsed TOML table into typed optionals, or throws a ProfileError that
 * names the source, the key with its dotted path, and the problem. The typed getters go through
 * require, which settles absence first; the type test follows, then a range or choice test where
 * there is one. table() descends by making another reader with a longer path, so problems in
 * nested tables carry their full key. A reader keeps only a pointer to its table, so the parsed
 * document must outlive it.
 */
#include "table_reader.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "number_text.hpp"
#include "tx390/generation_names.hpp"
#include "tx390/profile.hpp"

namespace tx390::profile_detail {

// The article belongs to the name because wrong_type puts the text straight after "not ".
std::string_view type_name(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a float";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::date:
            return "a date";
        case toml::node_type::time:
            return "a time";
        case toml::node_type::date_time:
            return "a date-time";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::table:
            return "a table";
        default:
            return "nothing";
    }
}

std::string choice_list(const std::vector<std::string_view>& choices) {
    std::vector<std::string> quoted;
    for (std::string_view choice : choices) quoted.push_back('"' + std::string(choice) + '"');
    return listed(quoted);
}

TableReader::TableReader(const toml::table& table, std::string_view source, std::string where,
                         std::string path)
    : table_(&table), source_(source), where_(std::move(where)), path_(std::move(path)) {}

TableReader TableReader::at(std::string where) const {
    return TableReader(*table_, source_, std::move(where), path_);
}

// With where_ "axis 1: ", path_ "limits." and key "min", a missing value reads "axis 1:
// limits.min: missing".
void TableReader::fail(std::string_view key, std::string_view problem) const {
    throw ProfileError(source_, where_ + path_ + std::string(key) + ": " + std::string(problem));
}

void TableReader::fail_table(std::string_view problem) const {
    // A non-empty path_ ends in the dot that table() appended; it is cut here, so "limits." is
    // reported as "limits".
    std::string path = path_.empty() ? path_ : path_.substr(0, path_.size() - 1);
    throw ProfileError(source_, where_ + path + ": " + std::string(problem));
}

void TableReader::reject_unknown(std::span<const std::string_view> known,
                                 std::string_view hint) const {
    // Gathers the unknown keys before failing, so that the one reported is the smallest by bytes
    // and does not depend on the order in which the table iterates.
    std::vector<std::string_view> unknown;
    for (const auto& [key, node] : *table_) {
        if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
            unknown.push_back(key.str());
        }
    }
    if (unknown.empty()) return;
    std::string problem = "unknown key";
    if (!hint.empty()) problem += " (" + std::string(hint) + ")";
    fail(*std::min_element(unknown.begin(), unknown.end()), problem);
}

const toml::node* TableReader::find(std::string_view key) const {
    return table_->get(key);
}

const toml::node& TableReader::require(std::string_view key, Need need,
                                       std::string_view missing_hint, bool& present) const {
    // Stands in for an absent optional key, since a reference must refer to something; it is
    // static so that it outlives the call. Callers must test `present` before the node, because
    // this is a real boolean and would read as false.
    static const toml::value<bool> nothing(false);
    const toml::node* node = find(key);
    present = node != nullptr;
    if (!node && need == Need::required) {
        fail(key, missing_hint.empty() ? std::string("missing")
                                       : "missing (" + std::string(missing_hint) + ")");
    }
    return node ? *node : nothing;
}

void TableReader::wrong_type(std::string_view key, std::string_view wanted,
                             const toml::node& node) const {
    fail(key, "must be " + std::string(wanted) + ", not " + std::string(type_name(node)));
}

std::optional<int64_t> TableReader::integer(std::string_view key, int64_t low, int64_t high,
                                            Need need) const {
    bool present = false;
    const toml::node& node = require(key, need, {}, present);
    // Only an optional key gets here absent: for a required one require has already thrown.
    if (!present) return std::nullopt;
    // TOML keeps integers and floats apart, so 3.0 is refused although its value is whole.
    if (!node.is_integer()) wrong_type(key, "an integer", node);
    int64_t value = node.as_integer()->get();
    // Both bounds are allowed values: with 1..4, 4 passes and 5 fails.
    if (value < low || value > high) {
        fail(key, "must be in " + std::to_string(low) + ".." + std::to_string(high) + ", not " +
                      std::to_string(value));
    }
    return value;
}

std::optional<double> TableReader::number(std::string_view key, Need need) const {
    bool present = false;
    const toml::node& node = require(key, need, {}, present);
    if (!present) return std::nullopt;
    if (!node.is_number()) wrong_type(key, "a number", node);
    double value = node.is_integer() ? static_cast<double>(node.as_integer()->get())
                                     : node.as_floating_point()->get();
    // TOML can spell inf and nan, and both pass the type test as floats.
    if (!std::isfinite(value)) fail(key, "must be a finite number, not " + message_number(value));
    return value;
}

std::optional<std::string> TableReader::string(std::string_view key, Need need) const {
    bool present = false;
    const toml::node& node = require(key, need, {}, present);
    if (!present) return std::nullopt;
    if (!node.is_string()) wrong_type(key, "a string", node);
    return node.as_string()->get();
}

std::optional<std::string> TableReader::choice(std::string_view key,
                                               const std::vector<std::string_view>& choices,
                                               Need need) const {
    std::optional<std::string> value = string(key, need);
    // An absent optional value skips the test and is returned as nullopt. The comparison is exact,
    // so "A" does not match "a".
    if (value && std::find(choices.begin(), choices.end(), *value) == choices.end()) {
        fail(key, "must be " + choice_list(choices) + ", not \"" + *value + "\"");
    }
    return value;
}

std::optional<bool> TableReader::boolean(std::string_view key) const {
    bool present = false;
    const toml::node& node = require(key, Need::optional, {}, present);
    // Absent stays distinct from false, so the caller can tell a key left out from one switched
    // off.
    if (!present) return std::nullopt;
    if (!node.is_boolean()) wrong_type(key, "a boolean", node);
    return node.as_boolean()->get();
}

std::optional<TableReader> TableReader::table(std::string_view key, Need need,
                                              std::string_view missing_hint) const {
    bool present = false;
    const toml::node& node = require(key, need, missing_hint, present);
    if (!present) return std::nullopt;
    if (!node.is_table()) wrong_type(key, "a table", node);
    // From the root, key "board" gives the path "board.", and a bad "bus" inside it is then
    // reported as "board.bus". The new reader points into this table's own node; nothing is parsed
    // or copied again.
    return TableReader(*node.as_table(), source_, where_, path_ + std::string(key) + ".");
}

}  // namespace tx390::profile_detail
