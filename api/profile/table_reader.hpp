#pragma once
// Reads the values of one TOML table as the schema wants them, and says what is wrong in the
// words the Python package uses too: "<where><key>: <problem>".

#include <toml++/toml.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tx390::profile_detail {

enum class Need { required, optional };

class TableReader {
  public:
    // where: "axis 1: " or ""; path: the table's keys before this one's ("board.", "limits.")
    TableReader(const toml::table& table, std::string_view source, std::string where,
                std::string path);

    // Throws for the first key (in byte order) that is not one of `known`.
    void reject_unknown(std::span<const std::string_view> known, std::string_view hint = {}) const;
    void reject_unknown(std::initializer_list<std::string_view> known) const {
        reject_unknown(std::span(known.begin(), known.size()));
    }

    std::optional<int64_t> integer(std::string_view key, int64_t low, int64_t high,
                                   Need need = Need::optional) const;
    // A finite number: a TOML integer or float.
    std::optional<double> number(std::string_view key, Need need = Need::optional) const;
    std::optional<std::string> string(std::string_view key, Need need = Need::optional) const;
    // One of the choices, written "must be "c", "b" or "a", not "d"".
    std::optional<std::string> choice(std::string_view key,
                                      const std::vector<std::string_view>& choices,
                                      Need need = Need::optional) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<TableReader> table(std::string_view key, Need need = Need::optional,
                                     std::string_view missing_hint = {}) const;
    const toml::node* find(std::string_view key) const;

    [[noreturn]] void fail(std::string_view key, std::string_view problem) const;
    // A problem of the table as a whole: "axis 1: limits: ...".
    [[noreturn]] void fail_table(std::string_view problem) const;
    // The same table, its messages beginning with another `where`.
    TableReader at(std::string where) const;
    std::string_view source() const { return source_; }
    const std::string& where() const { return where_; }

  private:
    const toml::node& require(std::string_view key, Need need, std::string_view missing_hint,
                              bool& present) const;
    [[noreturn]] void wrong_type(std::string_view key, std::string_view wanted,
                                 const toml::node& node) const;

    const toml::table* table_;
    std::string source_;
    std::string where_;
    std::string path_;
};

// "an integer", "a string", ... as TOML names its types.
std::string_view type_name(const toml::node& node);
// "\"c\", \"b\" or \"a\"".
std::string choice_list(const std::vector<std::string_view>& choices);

}  // namespace tx390::profile_detail
