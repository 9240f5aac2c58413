/*
 * Checks JSON values against a schema file and answers with the first problem found, or an empty
 * string when the value fits. The schema is parsed once and kept whole; a check walks the keywords
 * of one schema object and calls itself for nested schemas and references, carrying a path such as
 * $.name for the message. Callers should ask whether the file loaded before using the rest. A
 * separate helper splits line-based output into JSON values that can be checked one by one.
 */
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kvw::test {

// The part of JSON Schema that the program's schema files use: type, const, enum, required,
// properties, additionalProperties, oneOf, not, minimum, minLength and $ref into #/$defs/. A
// keyword outside it is a problem of its own, so a schema cannot say more than is checked.
class SchemaCheck {
public:
    using Json = nlohmann::json;

    // Parsing runs without exceptions, so a missing or malformed file leaves a discarded value in
    // root_ instead of throwing. Loaded then answers false.
    explicit SchemaCheck(const std::string& path)
        : root_(Json::parse(std::ifstream(path), nullptr, false))
    {
    }

    bool Loaded() const { return root_.is_object(); }
    // Throws when the schema has no such definition. The reference points into root_, so it lasts
    // no longer than this object.
    const Json& Definition(const std::string& name) const { return root_.at("$defs").at(name); }

    // Why value does not fit the schema, or the definition named; empty when it fits.
    std::string Problem(const Json& value) const { return Check(value, root_, "$"); }
    std::string Problem(const Json& value, const std::string& definition) const
    {
        return Check(value, Definition(definition), "$");
    }

private:
    // All keywords of a schema must hold, and the first that fails ends the check. The JSON
    // library keeps object keys sorted, so with several faults the one told follows the alphabet
    // of the keywords, not their order in the file.
    std::string Check(const Json& value, const Json& schema, const std::string& at) const
    {
        for (const auto& [keyword, rule] : schema.items()) {
            std::string problem = Keyword(value, keyword, rule, schema, at);
            if (!problem.empty())
                return problem;
        }
        return "";
    }

    std::string Keyword(const Json& value, const std::string& keyword, const Json& rule, const Json& schema,
        const std::string& at) const
    {
        // These keywords put no demand on a value. The definitions among them take effect only
        // when a $ref or a caller names one.
        static const char* const kAnnotations[] = { "$schema", "$id", "$defs", "title", "description" };
        if (std::ranges::find(kAnnotations, keyword) != std::end(kAnnotations))
            return "";
        if (keyword == "$ref") {
            const std::string prefix = "#/$defs/";
            std::string ref = rule.get<std::string>();
            // For #/$defs/port the part after the prefix, port, is looked up. The path stays the
            // same, because a reference describes the same value and not a field of it.
            return ref.starts_with(prefix) ? Check(value, Definition(ref.substr(prefix.size())), at)
                                           : at + ": a $ref outside #/$defs/: " + ref;
        }
        if (keyword == "type")
            return OfType(value, rule) ? "" : at + ": not of type " + rule.dump() + ": " + value.dump();
        if (keyword == "const")
            return value == rule ? "" : at + ": not " + rule.dump() + ": " + value.dump();
        if (keyword == "enum")
            return std::ranges::find(rule, value) != rule.end()
                ? ""
                : at + ": not one of " + rule.dump() + ": " + value.dump();
        // A value that is not a number passes, as does one that is not a string under minLength:
        // these limits bind only their own kind, and refusing the wrong kind is left to the type
        // keyword.
        if (keyword == "minimum")
            return !value.is_number() || value.get<double>() >= rule.get<double>() ? "" : at + ": below " + rule.dump();
        if (keyword == "minLength")
            return !value.is_string() || value.get<std::string>().size() >= rule.get<size_t>() ? ""
                                                                                               : at + ": too short";
        if (keyword == "required")
            return Required(value, rule, at);
        if (keyword == "properties")
            return Properties(value, rule, at);
        // This rule depends on its neighbour: a field is additional only if properties in the same
        // schema does not name it. Without that keyword every field counts as additional.
        if (keyword == "additionalProperties")
            return Additional(value, rule, schema.value("properties", Json::object()), at);
        if (keyword == "oneOf")
            return OneOf(value, rule, at);
        if (keyword == "not")
            return Check(value, rule, at).empty() ? at + ": fits what it must not: " + rule.dump() : "";
        return at + ": a keyword the check does not know: " + keyword;
    }

    // A list of types is met by any one of them. An integer also passes as number, but a number
    // stored as floating point, such as 1.0, does not pass as integer. An unknown type name
    // matches nothing.
    static bool OfType(const Json& value, const Json& rule)
    {
        if (rule.is_array())
            return std::ranges::any_of(rule, [&value](const Json& one) { return OfType(value, one); });
        const std::string type = rule.get<std::string>();
        return (type == "object" && value.is_object()) || (type == "array" && value.is_array())
            || (type == "string" && value.is_string()) || (type == "integer" && value.is_number_integer())
            || (type == "number" && value.is_number()) || (type == "boolean" && value.is_boolean())
            || (type == "null" && value.is_null());
    }

    static std::string Required(const Json& value, const Json& rule, const std::string& at)
    {
        if (!value.is_object())
            return "";
        for (const Json& name : rule) {
            if (!value.contains(name.get<std::string>()))
                return at + ": no " + name.get<std::string>();
        }
        return "";
    }

    std::string Properties(const Json& value, const Json& rule, const std::string& at) const
    {
        if (!value.is_object())
            return "";
        for (const auto& [name, schema] : rule.items()) {
            // An absent field is no problem here, since only the required keyword demands
            // presence.
            if (value.contains(name)) {
                if (std::string problem = Check(value.at(name), schema, at + "." + name); !problem.empty())
                    return problem;
            }
        }
        return "";
    }

    std::string Additional(const Json& value, const Json& rule, const Json& known, const std::string& at) const
    {
        if (!value.is_object())
            return "";
        for (const auto& [name, field] : value.items()) {
            if (known.contains(name))
                continue;
            if (rule == false)
                return at + ": a field the schema does not name: " + name;
            // When the rule is a schema object, each unnamed field has to fit it.
            if (std::string problem = Check(field, rule, at + "." + name); !problem.empty())
                return problem;
        }
        return "";
    }

    // Every alternative is tried, because fitting two is as wrong as fitting none. The message
    // gives the count and the value; the reasons why single alternatives failed are dropped.
    std::string OneOf(const Json& value, const Json& rule, const std::string& at) const
    {
        auto fitting
            = std::ranges::count_if(rule, [&](const Json& schema) { return Check(value, schema, at).empty(); });
        return fitting == 1 ? "" : at + ": fits " + std::to_string(fitting) + " of oneOf, not 1: " + value.dump();
    }

    // References are resolved against this whole schema even when the check started from one
    // definition.
    Json root_;
};

// Each line of text as JSON; a line that is not JSON is a discarded value.
inline std::vector<nlohmann::json> JsonLines(const std::string& text)
{
    // One value is stored for each line, blank ones included, so positions match line numbers. A
    // bad line therefore shows up in its place, and the caller has to test for a discarded value.
    std::vector<nlohmann::json> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        values.push_back(nlohmann::json::parse(line, nullptr, false));
    return values;
}

} // namespace kvw::test
