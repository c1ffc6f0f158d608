#include "app/EventsPanel.h"

#include "analysis/AnalyseBattery.h"
#include "app/PanelPlace.h"
#include "app/ReportTableModel.h"
#include "readings/ReadLogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <memory>

namespace tarnwick {

namespace {

constexpr const char* kBatterySetting = "events/battery";
// A chosen row is shown with this share of its length, and at least this much, either side.
constexpr double kMarginShare = 0.25;
constexpr double kLeastMarginMs = 10'000;

struct Outcome {
    std::shared_ptr<const Readings> readings; ///< as read for the analysis
    std::vector<std::shared_ptr<const BatteryReport>> reports; ///< a series' each, the first's first
    QString failure;
};

QTableView* listView(ReportTableModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Rows of one height the view need not measure: fluid at any number of them.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace

EventsPanel::EventsPanel(QWidget* parent)
    : QDockWidget(QStringLiteral("Events"), parent)
{
    setObjectName(QStringLiteral("EventsPanel"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    auto* batteryLabel = new QLabel(QStringLiteral("&Battery:"), body);
    battery_ = new QComboBox(body);
    battery_->setObjectName(QStringLiteral("BatteryKind"));
    for (const BatteryKind kind : kBatteryKinds) {
        QString title = QString::fromLatin1(batteryKindTitle(kind));
        title[0] = title[0].toUpper();
        battery_->addItem(title, static_cast<int>(kind));
    }
    batteryLabel->setBuddy(battery_);
    notes_ = new QLabel(body);
    notes_->setObjectName(QStringLiteral("EventsNotes"));
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(true);
    top->addWidget(batteryLabel);
    top->addWidget(battery_);
    top->addWidget(notes_, 1);
    layout->addLayout(top);

    events_ = new ReportTableModel(ReportTableModel::List::events, this);
    days_ = new ReportTableModel(ReportTableModel::List::days, this);
    auto* tabs = new QTabWidget(body);
    tabs->setObjectName(QStringLiteral("EventsTabs"));
    eventsView_ = listView(events_, tabs);
    eventsView_->setObjectName(QStringLiteral("EventsList"));
    daysView_ = listView(days_, tabs);
    daysView_->setObjectName(QStringLiteral("DaysList"));
    tabs->addTab(eventsView_, QStringLiteral("&Events"));
    tabs->addTab(daysView_, QStringLiteral("&Days"));
    layout->addWidget(tabs, 1);
    setWidget(body);

    const int remembered = QSettings().value(kBatterySetting, static_cast<int>(BatteryKind::flooded)).toInt();
    battery_->setCurrentIndex(std::max(0, battery_->findData(remembered)));
    connect(battery_, &QComboBox::currentIndexChanged, this, [this] {
        QSettings().setValue(kBatterySetting, static_cast<int>(batteryKind()));
        if (hasChart_)
            analyse();
    });

    // The lists' own Ctrl+C copies one cell; rows as CSV are more use.
    for (QTableView* view : { eventsView_, daysView_ }) {
        view->installEventFilter(this);
        auto* copy = new QAction(QStringLiteral("&Copy as CSV"), view);
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WidgetShortcut);
        connect(
            copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(selectedCsv()); });
        view->addAction(copy);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    for (QTableView* view : { eventsView_, daysView_ }) {
        auto* model = static_cast<ReportTableModel*>(view->model());
        // A click or an arrow key chooses the row it makes current and selects; a list taking
        // the focus (its tab chosen) makes its first row current unselected, and chooses nothing.
        // A click makes the row current before it selects it, a key after: either order counts.
        QItemSelectionModel* selection = view->selectionModel();
        auto chosenRow = std::make_shared<int>(-1);
        const auto consider = [this, model, selection, chosenRow] {
            const QModelIndex current = selection->currentIndex();
            const int row = current.isValid() && selection->isRowSelected(current.row()) ? current.row() : -1;
            if (row == *chosenRow)
                return;
            *chosenRow = row;
            if (row >= 0)
                rowChosen(*model, row);
        };
        connect(selection, &QItemSelectionModel::currentRowChanged, this, consider);
        connect(selection, &QItemSelectionModel::selectionChanged, this, consider);
        connect(model, &QAbstractItemModel::modelReset, this, [chosenRow] { *chosenRow = -1; });
    }

    // Shown floating where the screen has no room for it (a place kept from a larger screen,
    // or from one gone since): back inside the screen.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && isFloating())
            keepOnScreen(*this);
    });
}

EventsPanel::~EventsPanel() = default;

bool EventsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedCsv());
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

BatteryKind EventsPanel::batteryKind() const
{
    return static_cast<BatteryKind>(battery_->currentData().toInt());
}

void EventsPanel::setBatteryKind(BatteryKind kind)
{
    battery_->setCurrentIndex(battery_->findData(static_cast<int>(kind)));
}

void EventsPanel::chartShown(const ShownChart& chart)
{
    chartReplaced();
    chart_ = chart;
    if (chart.figures) {
        // A point a day of figures holds no start, spell or charge to look for.
        reports_.clear();
        events_->setReports({});
        days_->setReports({});
        notes_->setText(QStringLiteral("Figures a day, not a logger's readings: nothing to look at."));
        QFont font = notes_->font();
        font.setBold(false);
        notes_->setFont(font);
        emit analysed();
        return;
    }
    // The fast road's columns are the chart's readings; else they are read once, on the worker.
    readings_ = chart.fast ? std::make_shared<const Readings>(chartReadings(chart.fast)) : nullptr;
    hasChart_ = true;
    analyse();
}

void EventsPanel::chartReplaced()
{
    // An answer still on its way is for the chart gone.
    ++generation_;
    readings_ = nullptr;
    chart_ = {};
    hasChart_ = false;
}

void EventsPanel::analyse()
{
    const int generation = ++generation_;
    notes_->setText(QStringLiteral("Looking at the readings..."));
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, generation] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        if (generation == generation_ && !readings_)
            readings_ = outcome.readings;
        showReports(generation, outcome.reports, outcome.failure);
    });
    // The worker holds what it reads: the readings stay alive while it runs. A chart of the
    // rest is looked at without the lines it left out.
    watcher->setFuture(QtConcurrent::run([readings = readings_, log = chart_.log,
                                             leaveOut = chart_.linesLeftOut > 0, compared = chart_.compared,
                                             kind = batteryKind()]() mutable {
        try {
            if (!readings) {
                ReadingOptions options;
                options.leaveOut = leaveOut;
                readings = std::make_shared<const Readings>(readLogs({ log }, options));
            }
            std::vector<std::shared_ptr<const BatteryReport>> reports { std::make_shared<BatteryReport>(
                analyseBattery(*readings, kind)) };
            for (const auto& series : compared)
                reports.push_back(std::make_shared<BatteryReport>(analyseBattery(series->readings, kind)));
            return Outcome { std::move(readings), std::move(reports), {} };
        } catch (const std::exception& e) {
            return Outcome { nullptr, {}, QString::fromStdString(e.what()) };
        }
    }));
}

void EventsPanel::showReports(
    int generation, const std::vector<std::shared_ptr<const BatteryReport>>& reports, const QString& failure)
{
    if (generation != generation_)
        return;
    reports_ = reports;
    // Several series: each row under its series' name, the first's as the chart names it.
    std::vector<ReportTableModel::SeriesReport> listed;
    for (std::size_t k = 0; k < reports.size(); ++k)
        listed.push_back({ k == 0 ? chart_.name : chart_.compared[k - 1]->name, reports[k] });
    events_->setReports(listed);
    days_->setReports(listed);
    const BatteryReport* report = this->report();
    // Measured over the rows in sight only, so as cheap for ten thousand rows as for ten.
    eventsView_->resizeColumnsToContents();
    daysView_->resizeColumnsToContents();
    if (!report) {
        notes_->setText(QStringLiteral("The readings could not be looked at: ") + failure);
    } else {
        QStringList notes;
        for (std::size_t k = 0; k < reports.size(); ++k) {
            for (const std::string& note : reports[k]->notes)
                notes << (reports.size() > 1 ? QString::fromStdString(listed[k].series + ": " + note)
                                             : QString::fromStdString(note));
        }
        notes_->setText(notes.join(QLatin1Char(' ')));
    }
    // A kind that does not fit the log makes every answer doubtful: that note stands out.
    QFont font = notes_->font();
    font.setBold(std::any_of(reports.begin(), reports.end(), [](const auto& r) { return !r->kindFits; }));
    notes_->setFont(font);
    emit analysed();
}

QString EventsPanel::selectedCsv() const
{
    const QTableView* view = daysView_->isVisible() ? daysView_ : eventsView_;
    const auto* model = static_cast<const ReportTableModel*>(view->model());
    QModelIndexList rows = view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString csv = model->csvHeader() + QLatin1Char('\n');
    for (const QModelIndex& row : rows)
        csv += model->csvLine(row.row()) + QLatin1Char('\n');
    return csv;
}

void EventsPanel::rowChosen(const ReportTableModel& model, int row)
{
    const auto [from, to] = model.span(row);
    const double margin = std::max((to - from) * kMarginShare, kLeastMarginMs);
    emit spanChosen(from - margin, to + margin);
}

} // namespace tarnwick
