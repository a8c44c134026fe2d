#pragma once
// Page 306 "Konzola": raw commands typed or taken from templates, sent one at
// a time over a link that the console's CONNECT and DISCONNECT keep open, and
// the answers field by field. The behaviour lives in ConsoleSession.

#include "service/console_session.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListView;
class QListWidget;
class QListWidgetItem;

namespace parvel {

namespace console_page {
constexpr int kResource = 306;
constexpr int kTranscript = 1156;
constexpr int kCommandLine = 1157;
constexpr int kSendButton = 1158;
constexpr int kTemplateLabel = 1160;
constexpr int kTemplateList = 1161;
constexpr int kExampleGroup = 1162;
constexpr int kExampleList = 1163;
constexpr int kHelpButton = 1164;

constexpr int kTemplateDropDownWidth = 295;
} // namespace console_page

class TranscriptModel;

class ConsolePage : public QWidget {
    Q_OBJECT
public:
    explicit ConsolePage(QWidget* parent = nullptr);
    ~ConsolePage() override;

    const ConsoleSession& session() const { return session_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTemplates();
    void send();
    void chooseTemplate(int index);
    void takeExample(QListWidgetItem* item, bool sendNow);
    void showTranscript();

    ConsoleSession session_;
    TranscriptModel* model_ = nullptr;
    QListView* transcript_ = nullptr;
    QLineEdit* line_ = nullptr;
    QComboBox* templates_ = nullptr;
    QListWidget* examples_ = nullptr;
};

QWidget* createConsolePage(QWidget* parent);

} // namespace parvel
