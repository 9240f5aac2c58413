#include "ui/SelectIcDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <array>

#include "platform/Prompts.h"
#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

constexpr int kListId = 1001;
constexpr int kInformationId = 1003;

constexpr std::array kControls134 {
    DialogItem { ListBox, kListId, "", 7, 7, 172, 80 },
    DialogItem { GroupBox, kNoControlId, "Device Information", 7, 92, 172, 82 },
    DialogItem { Text, kInformationId, "", 14, 104, 158, 66 },
    DialogItem { DefaultButton, 1, "OK", 37, 180, 50, 14 },
    DialogItem { Button, 2, "Cancel", 99, 180, 50, 14 },
};

constexpr DialogTemplate kDialog134 {
    .caption = "Select Target IC",
    .width = 186,
    .height = 200,
    .items = kControls134,
};

} // namespace

SelectIcDialog::SelectIcDialog(ProgramFolders folders, Prompts& prompts, QWidget* parent)
    : TemplateDialog(kDialog134, QStringLiteral("SelectIcDialog"), parent)
    , folders_(std::move(folders))
    , prompts_(prompts)
    , list_(control<QListWidget>(kListId))
    , informationText_(control<QLabel>(kInformationId))
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list_, &QListWidget::itemSelectionChanged, this, &SelectIcDialog::ShowSelectedChip);
    list_->installEventFilter(this);
}

// With nothing selected the list's focus already rests on its first entry, so the first arrow
// key would move on to the second; it selects the first instead.
bool SelectIcDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress && list_->selectedItems().isEmpty()
        && list_->count() > 0) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            list_->setCurrentRow(0);
            return true;
        }
    }
    return TemplateDialog::eventFilter(watched, event);
}

// The list is filled once the dialog is on the screen, so that the catalogue's warning belongs to
// the open dialog.
void SelectIcDialog::setVisible(bool visible)
{
    TemplateDialog::setVisible(visible);
    if (visible && !listFilled_) {
        listFilled_ = true;
        FillList();
    }
}

QString SelectIcDialog::InformationText() const
{
    return informationText_->text();
}

void SelectIcDialog::FillList()
{
    Catalog catalog = ReadCatalog(folders_);
    // The catalogue gives its entries in the order of a sorted list box already.
    for (const std::string& entry : catalog.entries)
        list_->addItem(FromAnsi(entry));
    if (auto warning = CatalogWarning(catalog.status))
        prompts_.Show(*warning);
}

void SelectIcDialog::ShowSelectedChip()
{
    QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return; // a list box keeps its selection once there is one
    hasSelection_ = true;
    selectedName_ = ToAnsi(selected.first()->text());
    information_ = ReadDeviceInformation(folders_, selectedName_);
    if (auto warning = InformationWarning(information_.status))
        prompts_.Show(*warning);
    informationText_->setText(FromAnsiLines(information_.text));
}

} // namespace kvw::ui
