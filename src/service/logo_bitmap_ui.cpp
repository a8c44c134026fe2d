#include "service/logo_bitmap_ui.h"

#include "service/bmp_header.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvel {

using namespace logo_bitmap;

namespace {

// A descriptor closed on every path.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads `size` bytes from the start of the file; false when it cannot.
bool readStart(int fd, QByteArray& bytes, qint64 size) {
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<std::size_t>(size - done),
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Qt's allocation limit for the time of one decode.
class AllocationLimit {
public:
    explicit AllocationLimit(int mb) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous_;
};

} // namespace

LoadedLogo loadLogoBitmap(const QString& path, int maxWidth) {
    LoadedLogo result;
    // Non-blocking, so that a FIFO or a device chosen through "All Files"
    // cannot hold the program; it is refused right after as no regular file.
    const FileHandle file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        result.code = kLoadFailed;
        return result;
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    QByteArray bytes;
    const auto headSize = static_cast<qint64>(std::min<std::uint64_t>(fileSize, kBmpHeadSize));
    if (!readStart(file.fd(), bytes, headSize)) {
        result.code = kLoadFailed;
        return result;
    }
    const std::optional<BmpInfo> info =
        parseBmpHeader(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!info) {
        result.code = kLoadFailed;
        return result;
    }
    if (info->width > maxWidth || info->height > kMaxLogoRows) {
        result.code = kTooLarge;
        return result;
    }
    const std::uint64_t needed = info->fileBytesNeeded();
    if (needed > fileSize || needed > kFileReadLimit ||
        !readStart(file.fd(), bytes, static_cast<qint64>(needed))) {
        result.code = kLoadFailed;
        return result;
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const AllocationLimit limit(kAllocationLimitMb);
    // The decoder gives a top-down picture's height as the header has it: negative.
    const QSize claimed = reader.size();
    if (claimed.width() != info->width || std::abs(claimed.height()) != info->height) {
        result.code = kLoadFailed;
        return result;
    }
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(info->width, info->height)) {
        result.code = kLoadFailed;
        return result;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        result.code = kConvertFailed;
        return result;
    }
    LogoPixels& pixels = result.pixels;
    pixels.width = argb.width();
    pixels.height = argb.height();
    pixels.black.resize(static_cast<std::size_t>(pixels.width) *
                        static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* out = pixels.black.data() + static_cast<std::size_t>(y) * pixels.width;
        for (int x = 0; x < pixels.width; ++x) {
            const QRgb c = line[x];
            out[x] = printsBlack(static_cast<std::uint8_t>(qRed(c)),
                                 static_cast<std::uint8_t>(qGreen(c)),
                                 static_cast<std::uint8_t>(qBlue(c)),
                                 static_cast<std::uint8_t>(qAlpha(c)))
                         ? 1
                         : 0;
        }
    }
    return result;
}

} // namespace parvel
