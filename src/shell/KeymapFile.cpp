/*
 * Turns key bindings into JSON text and back, and moves that text to and from disk. Writing runs
 * from keymapJson through encodeKeymap to an atomic file write. Reading checks the size, loads the
 * file and hands the text to decodeKeymap, which checks each pair before it joins the result.
 * Failures of the parser, the file read and the file write are rethrown as KeymapError, so callers
 * have one type to catch.
 */
#include "shell/KeymapFile.h"

#include "base/AtomicFile.h"

#include <fstream>
#include <system_error>

namespace ferno {

Json keymapJson(const KeyBindings& bindings)
{
    Json array = Json::array();
    // Two bindings give four elements: names at even indexes, keys at odd ones. decodeKeymap steps
    // through the array in twos and relies on this.
    for (const auto& [command, combo] : bindings) {
        array.push_back(std::string(rawValue(command)));
        array.push_back(writeJson(combo));
    }
    return array;
}

std::string encodeKeymap(const KeyBindings& bindings)
{
    return dumpJson(keymapJson(bindings));
}

KeyBindings decodeKeymap(std::string_view text)
{
    Json root;
    try {
        JsonLimits limits;
        // Room for four values a pair (the name, the object, its key and its modifiers) and one
        // for the outer array: 4096 * 4 + 1 = 16385.
        limits.maxValues = maxKeymapPairs * 4 + 1;
        limits.maxBytes = maxKeymapFileBytes * 4;
        root = parseJson(text, limits);
    } catch (const std::exception& error) {
        throw KeymapError(std::string("The file is not a key map: ") + error.what());
    }
    if (!root.is_array()) throw KeymapError("The file is not a key map: it holds no list of commands and keys.");
    // An even length makes root[i + 1] exist for every i of the loop below. An empty array passes
    // and gives empty bindings.
    if (root.size() % 2 != 0) throw KeymapError("The key map is incomplete: a command has no keys.");
    if (root.size() / 2 > maxKeymapPairs) throw KeymapError("The key map lists too many commands.");
    // Pairs apply in file order: a command bound in entry 1 and given an empty key in entry 3 ends
    // unbound. A throw drops the partial map.
    KeyBindings bindings;
    for (std::size_t i = 0; i < root.size(); i += 2) {
        // Entries are counted from 1, a command and its keys each.
        const std::string entry = "entry " + std::to_string(i / 2 + 1);
        const Json& name = root[i];
        if (!name.is_string())
            throw KeymapError("The key map is damaged: the command name of " + entry + " is not text.");
        const auto command = appCommandFromRawValue(name.get_ref<const std::string&>());
        if (!command)
            throw KeymapError("The key map names a command Ferno does not know in " + entry + ": \""
                + name.get<std::string>() + "\".");
        KeyCombo combo;
        try {
            // The path counts elements from 0, unlike the entry number: the third pair has i = 4,
            // so it is entry 3 with its keys at "[5]".
            combo = readJson<KeyCombo>(root[i + 1], "[" + std::to_string(i + 1) + "]");
        } catch (const JsonError& error) {
            // The message without the JSON path: the entry says where.
            std::string why = error.what();
            if (!error.path().empty() && why.starts_with(error.path() + ": ")) why.erase(0, error.path().size() + 2);
            throw KeymapError(
                "The keys of \"" + name.get<std::string>() + "\" (" + entry + ") cannot be used: " + why + ".");
        } catch (const std::exception& error) {
            throw KeymapError(
                "The keys of \"" + name.get<std::string>() + "\" (" + entry + ") cannot be read: " + error.what());
        }
        // An empty key is the stored form's mark of a removed binding.
        if (combo.key.empty())
            bindings.erase(*command);
        else
            bindings[*command] = std::move(combo);
    }
    return bindings;
}

KeyBindings readKeymapFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overload reports failure without throwing, and asking first keeps an
    // oversized file out of memory.
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw KeymapError("The key map cannot be read: " + error.message() + ".");
    if (size > maxKeymapFileBytes) throw KeymapError("The file is too large to be a key map.");
    std::string text;
    try {
        text = readFile(path);
    } catch (const std::exception& failure) {
        throw KeymapError(std::string("The key map cannot be read: ") + failure.what());
    }
    // Checked again because the file can grow between the size query and the read.
    if (text.size() > maxKeymapFileBytes) throw KeymapError("The file is too large to be a key map.");
    return decodeKeymap(text);
}

void writeKeymapFile(const std::filesystem::path& path, const KeyBindings& bindings)
{
    try {
        // The text is complete before the file function is called, so a failed encoding leaves an
        // existing file as it was.
        writeFileAtomically(path, encodeKeymap(bindings));
    } catch (const std::exception& failure) {
        throw KeymapError(std::string("The key map cannot be written: ") + failure.what());
    }
}

} // namespace ferno
