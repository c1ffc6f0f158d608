#include "platform/KeptFileDialog.h"

#include "platform/PathText.h"

#include <QFile>
#include <QFileInfo>

namespace tarnwick {

KeptFileDialog::KeptFileDialog(QWidget* parent, AcceptMode mode, const QString& defaultSuffix)
    : QFileDialog(parent)
{
    setOption(DontUseNativeDialog);
    // The combo shows only the descriptions; the patterns in brackets stay hidden.
    setOption(HideNameFilterDetails);
    setAcceptMode(mode);
    // A typed name that names no file is returned like any other.
    setFileMode(AnyFile);
    // Qt would put the suffix even on an existing file named without one; an open
    // dialog completes only a name that names no file (see execute()).
    if (mode == AcceptSave)
        setDefaultSuffix(defaultSuffix);
    else
        openSuffix_ = defaultSuffix;
}

QStringList KeptFileDialog::nameFiltersFor(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (!patterns.isEmpty())
            result << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

void KeptFileDialog::setFilter(const std::string& filter)
{
    filters_ = nameFiltersFor(filter);
    setNameFilters(filters_);
    if (filterIndex_ < filters_.size())
        selectNameFilter(filters_[filterIndex_]);
}

void KeptFileDialog::setFileName(const QString& fileName)
{
    fileName_ = fileName;
}

std::optional<std::string> KeptFileDialog::execute()
{
    if (filterIndex_ < filters_.size())
        selectNameFilter(filters_[filterIndex_]);
    selectFile(fileName_);
    if (exec() != Accepted || selectedFiles().isEmpty())
        return std::nullopt;
    fileName_ = selectedFiles().constFirst();
    if (!openSuffix_.isEmpty() && QFileInfo(fileName_).suffix().isEmpty() && !QFileInfo::exists(fileName_))
        fileName_ += QLatin1Char('.') + openSuffix_;
    // The combo shows each description as Qt simplifies it.
    const QString picked = selectedNameFilter();
    for (qsizetype i = 0; i < filters_.size(); ++i) {
        if (filters_[i].section(QLatin1String(" ("), 0, -2).simplified() == picked) {
            filterIndex_ = static_cast<int>(i);
            break;
        }
    }
    return fromQtPath(fileName_);
}

} // namespace tarnwick
