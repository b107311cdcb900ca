#include "shell/device_dialog.h"

#include "common/prompts.h"
#include "device/device_probe.h"
#include "device/instrument_session.h"
#include "device/port_enumeration.h"
#include "shell/main_window.h"
#include "shell/panel.h"
#include "shell/plain_tool_tip.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int RowHeight = 16;
constexpr int FrameWidth = 12;
constexpr int PanelHeight = 160;
constexpr int WatchIntervalMs = 1000;
constexpr int BarWidth = 3;
const QString ConnectCaption = QStringLiteral("Connect");
const QString DisconnectCaption = QStringLiteral("Disconnect");

// The default cell, and a green bar at the left edge of the connected
// instrument's row.
class DeviceListDelegate : public QStyledItemDelegate {
 public:
  DeviceListDelegate(const InstrumentSession& session, const DeviceListModel& devices,
                     QTableWidget* list)
      : QStyledItemDelegate(list), m_session(session), m_devices(devices)
  {
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override
  {
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != 0)
      return;
    const QString port = m_devices.row(index.row()).port;
    if (port.isEmpty() || port != m_session.selectedPort())
      return;
    painter->fillRect(QRect(option.rect.left(), option.rect.top(), BarWidth, RowHeight),
                      QColor(0, 255, 0));
  }

 private:
  const InstrumentSession& m_session;
  const DeviceListModel& m_devices;
};

}  // namespace

TForm3::TForm3(TForm1* form)
    : QDialog(form, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_form(*form),
      m_session(form->session()),
      m_ports(std::make_unique<SystemPortEnumeration>())
{
  setWindowTitle(QStringLiteral("Connect to device"));
  setModal(false);
  setFixedSize(ClientWidth, ClientHeight);
  createControls();
}

TForm3::~TForm3() = default;

void TForm3::createControls()
{
  Button1 = new QPushButton(ConnectCaption, this);
  Button1->setGeometry(32, 8, 73, 21);
  Button2 = new QPushButton(QStringLiteral("Synchronize clock"), this);
  Button2->setGeometry(112, 8, 113, 21);
  Button3 = new QPushButton(QStringLiteral("Refresh list"), this);
  Button3->setGeometry(232, 8, 73, 21);
  for (QPushButton* b : {Button1, Button2, Button3})
    b->setAutoDefault(false);

  Panel1 = new TPanel(this);
  Panel1->setGeometry(0, ClientHeight - PanelHeight, ClientWidth, PanelHeight);
  Panel1->setColor(0xC0C0C0);

  StringGrid1 = new QTableWidget(InitialRows, 3, Panel1);
  DeviceList = StringGrid1;
  StringGrid1->setGeometry(FrameWidth, FrameWidth, ClientWidth - 2 * FrameWidth,
                           PanelHeight - 2 * FrameWidth);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
  StringGrid1->horizontalHeader()->setFixedHeight(RowHeight + 1);
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid1->setWordWrap(false);
  StringGrid1->setItemDelegate(new DeviceListDelegate(m_session, m_devices, StringGrid1));
  StringGrid1->installEventFilter(this);
  // The table's first data row is the list's row 1.
  StringGrid1->setCurrentCell(0, 0);

  fitToFont();

  Timer1 = new QTimer(this);
  Timer1->setInterval(WatchIntervalMs);

  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
  connect(Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);
  connect(&m_devices, &DeviceListModel::changed, this, &TForm3::showDevices);
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int row) { StringGrid1SelectCell(row + 1); });
}

void TForm3::fitToFont()
{
  // The list's columns were laid out for a small system font; with today's
  // fonts the serial number, a device path and the seconds would be cut off.
  // Each column is made wide enough for its longest usual text, never
  // narrower than the original, and the window grows to match.
  const QFontMetrics fm(StringGrid1->font());
  const int pad = 2 * fm.horizontalAdvance(QLatin1Char(' ')) + 8;
  const int widths[3] = {
      std::max(110, fm.horizontalAdvance(QStringLiteral(" RZ-37m  SN00000")) + pad),
      std::max(51, fm.horizontalAdvance(QStringLiteral("/dev/ttyUSB00")) + pad),
      std::max({128, fm.horizontalAdvance(QStringLiteral("00.00.0000  00:00:00")) + pad,
                fm.horizontalAdvance(CloseOtherProgramText) + pad})};
  int listWidth =
      2 * StringGrid1->frameWidth() + StringGrid1->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < 3; ++c) {
    StringGrid1->setColumnWidth(c, widths[c]);
    listWidth += widths[c];
  }
  const int width = std::max(ClientWidth, listWidth + 2 * FrameWidth);
  setFixedSize(width, ClientHeight);
  Panel1->setGeometry(0, ClientHeight - PanelHeight, width, PanelHeight);
  StringGrid1->setGeometry(FrameWidth, FrameWidth, width - 2 * FrameWidth,
                           PanelHeight - 2 * FrameWidth);
  const int shift = (width - ClientWidth) / 2;
  Button1->move(32 + shift, 8);
  Button2->move(112 + shift, 8);
  Button3->move(232 + shift, 8);
}

void TForm3::setListHeaders(const QString& name, const QString& port, const QString& clock)
{
  StringGrid1->setHorizontalHeaderLabels({name, port, clock});
}

void TForm3::setPortEnumeration(std::unique_ptr<PortEnumeration> ports)
{
  m_ports = std::move(ports);
}

void TForm3::showAtMainWindowCentre()
{
  const QRect main = m_form.frameGeometry();
  move(main.center() - QPoint(width() / 2, height() / 2));
  show();
}

// List rows count from 1 (row 0 is the header); the table's rows from 0.
void TForm3::setCellText(int row, int col, const QString& text, const QString& tip)
{
  QTableWidgetItem* item = StringGrid1->item(row - 1, col);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    StringGrid1->setItem(row - 1, col, item);
  }
  item->setText(text);
  item->setToolTip(plainToolTip(tip));
}

bool TForm3::busy() const
{
  return m_session.busy();
}

void TForm3::showDevices()
{
  if (m_devices.rowCount() == 0) {
    StringGrid1->setRowCount(1);
    setCellText(1, 0, NoDeviceFoundText);
    setCellText(1, 1, QString());
    setCellText(1, 2, QString());
    return;
  }
  StringGrid1->setRowCount(m_devices.rowCount());
  for (int i = 0; i < m_devices.rowCount(); ++i) {
    const DeviceRow& d = m_devices.rows()[i];
    setCellText(i + 1, 0, d.deviceText, d.advice);
    setCellText(i + 1, 1, d.portText(), d.advice.isEmpty() ? d.port : d.advice);
    setCellText(i + 1, 2, d.clockText, d.advice);
  }
}

int TForm3::RefreshDeviceList(int known)
{
  const SerialPortScan scan = m_ports->scan();
  const int n = scan.serialPortCount;
  if (n != known) {
    m_session.probe(m_devices, scan.candidates);
    Button2->setEnabled(m_devices.clockSettingAllowed());
  }
  m_devices.setSerialPortCount(n);
  StringGrid1SelectCell(StringGrid1->currentRow() + 1);
  return n;
}

void TForm3::StringGrid1SelectCell(int row)
{
  // A port another program holds cannot be connected until it is let go.
  const DeviceRow device = m_devices.row(row - 1);
  if (!device.connectable) {
    // The caption of a row selected before must not stay: "Disconnect" on a
    // row that cannot be connected would disconnect the instrument in use.
    m_disconnects = false;
    Button1->setEnabled(false);
    Button1->setText(ConnectCaption);
    return;
  }
  m_disconnects = device.port == m_session.selectedPort();
  Button1->setEnabled(true);
  Button1->setText(m_disconnects ? DisconnectCaption : ConnectCaption);
}

void TForm3::Timer1Timer()
{
  if (busy())
    return;
  const int row = StringGrid1->currentRow();
  RefreshDeviceList(m_devices.serialPortCount());
  if (row >= 0 && row < StringGrid1->rowCount())
    StringGrid1->setCurrentCell(row, 0);
}

void TForm3::Button3Click()
{
  if (busy())
    return;
  RefreshDeviceList(0);
  const QString failure = m_session.reopen();
  if (!failure.isEmpty())
    showPortError(failure);
}

void TForm3::showPortError(const QString& message)
{
  m_form.prompts().message(message, QStringLiteral("Connect to device"), Prompts::Icon::Error);
}

void TForm3::FormClose()
{
  const QString failure = m_session.renamePortToLink();
  if (!failure.isEmpty())
    showPortError(failure);
  Timer1->stop();
}

void TForm3::done(int result)
{
  FormClose();
  QDialog::done(result);
}

void TForm3::StringGrid1DblClick()
{
  if (Button1->isEnabled())
    Button1Click();
}

void TForm3::StringGrid1KeyPress(QChar key)
{
  if (key == QChar(13))
    StringGrid1DblClick();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      StringGrid1KeyPress(QChar(13));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TForm3::Button1Click()
{
  if (busy())
    return;
  if (m_disconnects)
    disconnectInstrument();
  else
    ConnectSelected();
}

void TForm3::ConnectSelected()
{
  // A row without a port, or one another program holds, names nothing to
  // connect to: the connected instrument stays as it is.
  const DeviceRow device = m_devices.row(StringGrid1->currentRow());
  if (device.port.isEmpty() || device.status == PortStatus::InUse)
    return;
  if (!m_form.MayDiscardMeasurements())
    return;
  const QString failure = m_session.connectTo(device.port, device.deviceText);
  if (!failure.isEmpty()) {
    // Nothing is connected: the list and its button say so.
    connectionEnded();
    showPortError(failure);
    return;
  }
  close();
  StringGrid1->viewport()->update();
}

void TForm3::connectionEnded()
{
  StringGrid1SelectCell(StringGrid1->currentRow() + 1);
  StringGrid1->viewport()->update();
}

void TForm3::disconnectInstrument()
{
  if (!m_form.MayDiscardMeasurements())
    return;
  m_session.disconnectInstrument();
  connectionEnded();
}

void TForm3::Button2Click()
{
  if (busy() || !m_form.MayDiscardMeasurements())
    return;
  const QString closeFailure = m_session.setClocks(m_devices.ports());
  Button3Click();
  if (!closeFailure.isEmpty())
    showPortError(closeFailure);
}
