#pragma once

#include "platform/db/DataSet.h"

#include <functional>
#include <vector>

namespace korva::platform::db {

class DataSource;

// What a control, a grid or a detail dataset sees of a data source.
class DataLink {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void SetDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    DataSet* dataSet() const;
    bool Active() const;

protected:
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}
    virtual void recordChanged(Field* field) { (void)field; }
    virtual void stateChanged() {}
    virtual void dataSetScrolled() {}
    virtual void updateData() {}
    virtual void layoutChanged() {}

private:
    friend class DataSource;
    void dataEvent(DataEvent event, Field* field);
    DataSource* source_ = nullptr;
};

// A link that forwards every event to one function.
class CallbackLink : public DataLink {
public:
    std::function<void(DataEvent, Field*)> OnEvent;

protected:
    void activeChanged() override { forward(DataEvent::ActiveChange, nullptr); }
    void dataSetChanged() override { forward(DataEvent::DataSetChange, nullptr); }
    void recordChanged(Field* f) override { forward(f ? DataEvent::FieldChange : DataEvent::RecordChange, f); }
    void stateChanged() override { forward(DataEvent::StateChange, nullptr); }
    void dataSetScrolled() override { forward(DataEvent::DataSetScroll, nullptr); }
    void updateData() override { forward(DataEvent::UpdateData, nullptr); }

private:
    void forward(DataEvent e, Field* f) { if (OnEvent) OnEvent(e, f); }
};

// The bridge between one dataset and the controls that show it.
class DataSource {
public:
    explicit DataSource(DataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    QString Name;
    bool AutoEdit = true;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    DataSet* dataSet() const { return dataSet_; }
    void SetDataSet(DataSet* dataSet);
    DataSetState State() const { return dataSet_ ? dataSet_->State() : DataSetState::Inactive; }
    // Puts the dataset in edit mode when AutoEdit allows it; false when it cannot.
    bool Edit();

    std::function<void(DataSource&, Field*)> OnDataChange;
    std::function<void(DataSource&)> OnStateChange;

private:
    friend class DataSet;
    friend class DataLink;
    void notify(DataEvent event, Field* field);
    DataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    std::vector<DataLink*> links_;
};

} // namespace korva::platform::db
