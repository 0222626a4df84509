/*
 * Prints class descriptions as plain text or markdown. RunClasses sets up a World on a recording
 * device, because the descriptions come from live instances, then selects the entries to show and
 * hands each to one of two printers. Both printers share the title and signature helpers, stop
 * after the reason when a class could not be made, and list exposed references for clips but
 * handlers for other classes.
 */
#include "classes_command.h"

#include <iostream>

#include "class_reference.h"
#include "exit_codes.h"
#include "offline_world.h"
#include "platform/content/nearest_name.h"
#include "platform/render/recording/recording_device.h"

namespace vuruz {

namespace {

const char* NO_SUMMARY = "(no summary)";

// A handler named Show is printed as Show(int) if it takes an int, otherwise as Show().
std::string Signature(const HandlerReference& h) {
    return h.name + (h.takesInt ? "(int)" : "()");
}

bool IsClip(const ClassReference& c) {
    return c.kind == engine::ClassKind::TimelineClip;
}

// "PlayableAssetVATPlayer (timeline clip)"; a behaviour, the default kind, by
// its name alone.
std::string Title(const ClassReference& c) {
    return IsClip(c) ? c.name + " (" + engine::ClassKindName(c.kind) + ")" : c.name;
}

void PrintText(const ClassReference& c, std::ostream& out) {
    out << Title(c) << ": " << (c.summary.empty() ? NO_SUMMARY : c.summary) << "\n";
    // The lists may be empty or half filled after a failure, so printing them would suggest that
    // the class has no more than that.
    if (!c.error.empty()) {
        out << "  cannot be made here: " << c.error << "\n";
        return;
    }
    if (c.fields.empty())
        out << "  fields: none\n";
    else
        out << "  fields:\n";
    for (const FieldReference& f : c.fields)
        out << "    " << f.name << ": " << f.type << " = " << f.defaultValue << "\n";
    // Clips return here because their handler list is not filled; "handlers: none" would tell the
    // reader nothing.
    if (IsClip(c)) {
        out << (c.exposed.empty() ? "  exposed references: none\n" : "  exposed references:\n");
        for (const ExposedEntry& e : c.exposed) out << "    " << e.name << ": " << e.type << "\n";
        return;
    }
    if (c.handlers.empty())
        out << "  handlers: none\n";
    else
        out << "  handlers:\n";
    for (const HandlerReference& h : c.handlers) out << "    " << Signature(h) << "\n";
}

// Text for a markdown table cell, inside backticks.
std::string Code(const std::string& text) {
    std::string out;
    // A bare pipe ends a table cell even inside backticks, so a|b is written as a\|b.
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return "`" + out + "`";
}

void PrintMarkdown(const ClassReference& c, std::ostream& out) {
    out << "## " << Title(c) << "\n\n" << (c.summary.empty() ? NO_SUMMARY : c.summary) << "\n\n";
    if (!c.error.empty()) {
        out << "Cannot be made without a scene: " << c.error << "\n";
        return;
    }
    if (c.fields.empty()) {
        out << "Fields: none.\n\n";
    } else {
        out << "| Field | Type | Default |\n|---|---|---|\n";
        for (const FieldReference& f : c.fields)
            out << "| " << Code(f.name) << " | " << Code(f.type) << " | " << Code(f.defaultValue)
                << " |\n";
        // The blank line ends the table; without it the next paragraph would be read as another
        // row.
        out << "\n";
    }
    if (IsClip(c)) {
        out << "Exposed references:";
        if (c.exposed.empty()) out << " none";
        for (size_t i = 0; i < c.exposed.size(); ++i)
            out << (i == 0 ? " " : ", ") << Code(c.exposed[i].name) << " ("
                << Code(c.exposed[i].type) << ")";
        out << ".\n";
        return;
    }
    out << "Handlers:";
    if (c.handlers.empty()) out << " none";
    // The separator goes before each entry, a space first and commas after, as in "Handlers:
    // `A()`, `B(int)`."
    for (size_t i = 0; i < c.handlers.size(); ++i)
        out << (i == 0 ? " " : ", ") << Code(Signature(c.handlers[i]));
    out << ".\n";
}

// The text starts right after the opening parenthesis, so the output has no leading blank line,
// and its closing blank line separates it from the first class heading.
const char* MARKDOWN_HEADER = R"(# Classes

Every class a content file can name as a `"class"`: the behaviours a scene
file's components name, with their fields (the names a component's `"fields"`
object takes, their types, and the value a freshly made component has,
written as a scene file would write it) and the handlers an event binding can
name; and the timeline clips a custom track's clips name (marked "timeline
clip"), with their fields and the exposed references a clip's `"exposed"`
object keys. The value kinds are described in scene-format.md, the clips in
timeline-format.md.

This file is made by `vuruz classes --markdown` (`make classes-doc`); a test
fails when it no longer matches the program.

)";

}  // namespace

int RunClasses(const ClassesOptions& options) {
    // Declared before the World that uses it, so that it is destroyed after it.
    engine::render::RecordingDevice device;
    OfflineWorld offline(device);
    const std::vector<ClassReference> classes = DescribeRegisteredClasses();
    // These pointers refer into `classes`, which must stay alive and unchanged while they are
    // used.
    std::vector<const ClassReference*> shown;
    for (const ClassReference& c : classes)
        if (options.name.empty() || c.name == options.name) shown.push_back(&c);
    if (shown.empty()) {
        std::vector<std::string> names;
        for (const ClassReference& c : classes) names.push_back(c.name);
        const std::vector<std::string> near = engine::content::NearestNames(options.name, names);
        std::string hint;
        // Three near names read "'A', 'B' or 'C'": nothing before the first, " or " before the
        // last, a comma otherwise. A single name gets no separator.
        for (size_t i = 0; i < near.size(); ++i)
            hint += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + ("'" + near[i] + "'");
        // The message goes to stderr, so redirected output receives no stray text.
        std::cerr << "vuruz classes: no class named '" << options.name << "'"
                  << (hint.empty() ? " (`vuruz classes` lists them all)"
                                   : " (did you mean " + hint + "?)")
                  << "\n";
        return EXIT_USAGE;
    }
    // The header introduces the full list, so markdown for one named class starts at its own
    // heading.
    if (options.markdown && options.name.empty()) std::cout << MARKDOWN_HEADER;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) std::cout << "\n";
        if (options.markdown)
            PrintMarkdown(*shown[i], std::cout);
        else
            PrintText(*shown[i], std::cout);
    }
    return EXIT_OK;
}

}  // namespace vuruz
