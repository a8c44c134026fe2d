#pragma once
// The display test as a machine of steps, apart from the link: it clears every
// row, fills every cell with a full block column by column (each column top to
// bottom, a pause after each column), blanks every cell the same way, and
// resets the display.

namespace parvel {

class DisplayTest {
public:
    struct Step {
        const char* command;   // "+++", "gP", "dTA", "***" or "---"
        const char* arguments; // may be null
        bool wantsAnswer;      // the answer's field 2 goes to completed()
    };

    bool done() const { return entry_ >= kEnd; }
    // The next step; call completed() once it has run without error.
    Step next();
    // `answer`: field 2 of the step's answer when it wanted one.
    void completed(const char* answer = nullptr);
    // 0 to 100, as far as the test has come.
    double progress() const { return progress_; }

private:
    enum Entry {
        kOpen,
        kColumns,
        kRows,
        kClearRow,
        kWriteCell,
        kPause,
        kResetDisplay,
        kClose,
        kEnd
    };
    void raise(double step);

    int entry_ = kOpen;
    int row_ = 0;
    int col_ = 0;
    int pass_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    double progress_ = 0.0;
    char argument_[80] = {};
};

} // namespace parvel
