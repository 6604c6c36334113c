/*
 * Carries dataset events to the controls in two steps: a dataset keeps a list of its sources, and
 * a source keeps a list of its links. The setters and destructors maintain both ends of each
 * connection, so neither list keeps an object that has left. DataSource::notify() hands an event
 * to the links first and then to the source's own callbacks.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

namespace korva::platform::db {

DataLink::~DataLink()
{
    // This also runs activeChanged(), but inside the base destructor the call reaches the empty
    // base version, not an override of the derived object already destroyed.
    SetDataSource(nullptr);
}

void DataLink::SetDataSource(DataSource* source)
{
    if (source_ == source) return;
    if (source_) {
        auto& links = source_->links_;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    source_ = source;
    if (source_) source_->links_.push_back(this);
    // Called last, so that an override already sees the new source and its dataset.
    activeChanged();
}

DataSet* DataLink::dataSet() const
{
    return source_ ? source_->dataSet() : nullptr;
}

bool DataLink::Active() const
{
    return source_ && source_->Enabled() && source_->dataSet() && source_->dataSet()->Active();
}

void DataLink::dataEvent(DataEvent event, Field* field)
{
    switch (event) {
    case DataEvent::ActiveChange: activeChanged(); break;
    case DataEvent::DataSetChange: dataSetChanged(); break;
    // The null field tells a change of the whole record from a change of one field.
    case DataEvent::RecordChange: recordChanged(nullptr); break;
    case DataEvent::FieldChange: recordChanged(field); break;
    case DataEvent::StateChange: stateChanged(); break;
    case DataEvent::DataSetScroll: dataSetScrolled(); break;
    case DataEvent::UpdateData: updateData(); break;
    case DataEvent::LayoutChange: layoutChanged(); break;
    }
}

DataSource::DataSource(DataSet* dataSet)
{
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    // Done while the links are still attached, so they hear that the dataset is gone. The loop
    // below then clears their pointers directly, without a second event.
    SetDataSet(nullptr);
    const std::vector<DataLink*> links = links_;
    for (DataLink* l : links) l->source_ = nullptr;
}

void DataSource::SetEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    notify(DataEvent::ActiveChange, nullptr);
}

void DataSource::SetDataSet(DataSet* dataSet)
{
    if (dataSet_ == dataSet) return;
    if (dataSet_) {
        auto& s = dataSet_->sources_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->sources_.push_back(this);
    notify(DataEvent::ActiveChange, nullptr);
}

bool DataSource::Edit()
{
    if (!dataSet_ || !dataSet_->Active()) return false;
    const DataSetState s = dataSet_->State();
    // AutoEdit governs only the start of an edit; a record already being edited or inserted is
    // accepted whatever its value.
    if (s == DataSetState::Edit || s == DataSetState::Insert) return true;
    if (!AutoEdit || !dataSet_->CanModify()) return false;
    dataSet_->Edit();
    return true;
}

void DataSource::notify(DataEvent event, Field* field)
{
    // A disabled source drops events, except ActiveChange: SetEnabled(false) relies on it to tell
    // the links that they are no longer active.
    if (!enabled_ && event != DataEvent::ActiveChange) return;
    // Handlers may add or remove links, so the loop walks a copy; a link added meanwhile waits for
    // the next event.
    const std::vector<DataLink*> links = links_;
    for (DataLink* l : links) {
        // A link can leave while an earlier one handles the event.
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->dataEvent(event, field);
    }
    if (event == DataEvent::StateChange && OnStateChange) OnStateChange(*this);
    if ((event == DataEvent::DataSetChange || event == DataEvent::RecordChange || event == DataEvent::FieldChange ||
         event == DataEvent::DataSetScroll) && OnDataChange)
        OnDataChange(*this, event == DataEvent::FieldChange ? field : nullptr);
}

} // namespace korva::platform::db
