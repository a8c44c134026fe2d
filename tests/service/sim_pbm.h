#pragma once
// The picture of a programmed logo as the virtual printer keeps it: a plain
// PBM file ("P1", comments, width, height, one digit per pixel, "1" black).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace parvel::test {

struct PbmPicture {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows; // '0' and '1', top row first
};

inline PbmPicture readPbm(const std::string& pbm) {
    std::istringstream in(pbm);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "P1");
    std::string text;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        if (line.empty() || line[0] != '#')
            text += line + "\n";
    std::istringstream body(text);
    PbmPicture picture;
    body >> picture.width >> picture.height;
    picture.rows.resize(static_cast<std::size_t>(std::max(picture.height, 0)));
    char c = 0;
    for (auto& row : picture.rows)
        while (static_cast<int>(row.size()) < picture.width && body >> c)
            row += c;
    return picture;
}

} // namespace parvel::test
