// Writes every GLSL program of the GL back end, complete with the GLSL ES 3.00 header, into the
// folder named on the command line: NAME.vert and NAME.frag per program. The shader validation
// test (ValidateShaders.cmake) checks each file with glslangValidator.
#include "rt/render/GlShaders.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: shader_sources FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    int written = 0;
    for (const rt::render::gl::ProgramSource& program : rt::render::gl::ProgramSources(rt::render::gl::kEsShaderHeader)) {
        for (const auto& [extension, text] : {std::pair{".vert", &program.vertex}, std::pair{".frag", &program.fragment}}) {
            const std::filesystem::path file = folder / (program.name + extension);
            std::ofstream out(file);
            out << *text;
            if (!out) {
                std::cerr << "shader_sources: cannot write " << file << "\n";
                return 1;
            }
            ++written;
        }
    }
    std::cout << "shader_sources: wrote " << written << " shader stages to " << folder << "\n";
    return 0;
}
