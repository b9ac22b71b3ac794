// Turns files into C++ arrays that are compiled into the program.
//
//   zentrivo-embed blob OUT.cpp SYMBOL FILE
//       const std::span<const std::uint8_t> SYMBOL, the file's bytes as they are.
//   zentrivo-embed bundle OUT.cpp DIRECTORY
//       const std::span<const zentrivo::BundleEntry> PAGE_BUNDLE: every file below DIRECTORY,
//       by its path from the folder ("/index.html"), compressed with Brotli at the best quality.
#include <algorithm>
#include <brotli/encode.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps newline translation on Windows from altering the bytes. An empty file gives an
// empty vector; one that cannot be opened throws, which main turns into exit code 1.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 64);
    // Goes in as the capacity of the buffer and comes back as the number of bytes written, which
    // the resize below then trims to.
    std::size_t size = out.size();
    if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              data.size(), data.data(), &size, out.data()) == BROTLI_FALSE) {
        throw std::runtime_error("Brotli compression failed");
    }
    out.resize(size);
    return out;
}

void write_array(std::ostream& out, const std::string& name,
                 const std::vector<std::uint8_t>& data) {
    // One extra zero keeps an empty file a valid array; the span excludes it.
    out << "alignas(16) const std::uint8_t " << name << "[] = {";
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The cast makes the stream print a number; a uint8_t would be written as a raw character.
        // A line break comes before every 24th value, starting with the first.
        out << (i % 24 == 0 ? "\n    " : "") << static_cast<unsigned>(data[i]) << ',';
    }
    out << "0};\n";
}

// Makes a path fit for a C++ string literal by putting a backslash before quotes and backslashes:
// a"b becomes a\"b. Other characters pass unchanged.
std::string escape_path(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

void write_if_changed(const fs::path& path, const std::string& content) {
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        std::ostringstream old;
        old << existing.rdbuf();
        // Leaving an identical file alone keeps its modification time, so a build that compares
        // times does not recompile the generated source.
        if (old.str() == content) {
            return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The symbol is pasted in as given, so it must be a valid C++ identifier. The extern declaration
// ahead of the definition is needed because a const at namespace scope otherwise has internal
// linkage and other sources could not link to it.
std::string blob_source(const std::string& symbol, const fs::path& file) {
    std::ostringstream out;
    out << "#include <cstdint>\n#include <span>\n\nnamespace zentrivo {\nnamespace {\n";
    const std::vector<std::uint8_t> data = read_file(file);
    write_array(out, "data", data);
    out << "} // namespace\n\nextern const std::span<const std::uint8_t> " << symbol << ";\n"
        << "const std::span<const std::uint8_t> " << symbol << "{data, " << data.size()
        << "};\n\n} // namespace zentrivo\n";
    return out.str();
}

std::string bundle_source(const fs::path& directory) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration order is unspecified. Sorting gives the same output for the same files,
    // which write_if_changed relies on to find no difference.
    std::sort(files.begin(), files.end());
    // Without entries the generated array would have no elements, which C++ does not allow.
    if (files.empty()) {
        throw std::runtime_error("no files in " + directory.string());
    }
    std::ostringstream out;
    out << "#include \"app/page_bundle_entry.h\"\n\nnamespace zentrivo {\nnamespace {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        write_array(out, "file" + std::to_string(i), brotli_compress(read_file(files[i])));
    }
    out << "const BundleEntry entries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        // For the directory dist, the file dist/assets/a.js becomes /assets/a.js; generic_string
        // gives forward slashes on Windows too.
        const std::string path = "/" + fs::relative(files[i], directory).generic_string();
        // The index ties this entry to the array of the same number written above, so both loops
        // must walk the same sorted list. Subtracting 1 drops the extra zero: 100 compressed bytes
        // make a 101-byte array and a span of 100. The last field is the size before compression.
        out << "    {\"" << escape_path(path) << "\", {file" << i << ", sizeof file" << i
            << " - 1}, " << fs::file_size(files[i]) << "},\n";
    }
    out << "};\n} // namespace\n\nextern const std::span<const BundleEntry> PAGE_BUNDLE;\n"
        << "const std::span<const BundleEntry> PAGE_BUNDLE{entries};\n\n} // namespace zentrivo\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    try {
        // The program name is skipped, so blob with its three operands makes four arguments and
        // bundle with two makes three.
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 4 && args[0] == "blob") {
            write_if_changed(args[1], blob_source(args[2], args[3]));
            return 0;
        }
        if (args.size() == 3 && args[0] == "bundle") {
            write_if_changed(args[1], bundle_source(args[2]));
            return 0;
        }
        std::cerr << "usage: zentrivo-embed blob OUT.cpp SYMBOL FILE\n"
                     "       zentrivo-embed bundle OUT.cpp DIRECTORY\n";
        // Exit code 2 marks a wrong command line, as distinct from 1 for a failure while doing the
        // work.
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "zentrivo-embed: " << error.what() << "\n";
        return 1;
    }
}
