// Build-time tool: writes the books' starting schema (db::fresh_schema_image:
// the schema steps and what an open adds, run into a database in memory) to
// a file the desktop program embeds, so that its first start copies the new
// books from it instead of running the steps.
//
//   schema_image IMAGE_OUT
//
// The file is only rewritten when its bytes change. Exits non-zero with a
// message on any failure.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "db/migrations.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: schema_image IMAGE_OUT\n");
        return 2;
    }
    const std::string image = qv::db::fresh_schema_image();
    if (image.empty()) {
        std::fprintf(stderr, "schema_image: the starting schema could not be made\n");
        return 1;
    }
    {
        std::ifstream old(argv[1], std::ios::binary);
        const std::string before{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
        if (old && before == image) return 0;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "schema_image: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
