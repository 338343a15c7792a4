/*
 * Shows the facts and texts of one video and writes changed texts back. ShowSplit fills m_fields
 * from the path, the file and the database and copies the editable values into the CPJEdit
 * children. Those edits report gained focus and finished input as messages carrying their control
 * id, and OnEditDone then either stores the text under m_path or renames the file. An empty m_path
 * means that no file is shown and nothing is saved. LayoutFields places the edits and also builds
 * the region that later repaints use, so it has to run again whenever the size changes.
 */
#include "library/VideoAttriWnd.h"

#include "core/MediaFileNames.h"
#include "core/db/SqliteDb.h"
#include "library/AttriFields.h"
#include "library/FileNameParts.h"
#include "library/LibraryHost.h"
#include "library/MediaTexts.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/FontCache.h"

namespace {

constexpr COLORREF kPanelBack = RGB(34, 34, 34);

}  // namespace

CVideoAttriWnd::CVideoAttriWnd() = default;
CVideoAttriWnd::~CVideoAttriWnd() = default;

BOOL CVideoAttriWnd::Create(CWnd* parent, const RECT& rect, UINT id) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  return CreateEx(0, windowClass, "CVideoAttriWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

int CVideoAttriWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  struct EditPlan {
    Field field;
    UINT id;
    const char* cue;  // also the label's key, except for the name and the description
    DWORD style;
  };
  // Each row ties an edit to its slot in m_fields and to the control id that FieldOfEdit maps
  // back. A new editable field needs an entry in both places.
  const EditPlan kEdits[] = {
      {kName, kNameEditId, nullptr, ES_AUTOHSCROLL},
      {kAuthor, kAuthorEditId, "str_author", ES_AUTOHSCROLL},
      {kSubject, kSubjectEditId, "str_subject", ES_AUTOHSCROLL},
      {kKeyword, kKeywordEditId, "str_keyword", ES_AUTOHSCROLL},
      {kDescription, kDescriptionEditId, "str_desinput", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL},
  };
  for (const EditPlan& plan : kEdits) {
    const std::string cue = plan.cue ? LibraryText(plan.cue) : std::string();
    auto* edit = new CPJEdit(this, nullptr, cue.c_str());
    m_fields[plan.field].edit = edit;  // the field owns it from here
    // Returning -1 cancels the creation of the panel. The edit is already stored in its field at
    // this point, so it is not lost.
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | plan.style, CRect(0, 0, 0, 0), this, plan.id)) return -1;
  }
  // Indexed by Field, so the order must follow the enum. The description has no label of its own:
  // the kDesLabel row above it carries "str_des".
  const char* kLabels[kFieldCount] = {"str_name",    "str_fmt",     "str_size", "str_date", "str_author",
                                      "str_subject", "str_keyword", "str_des",  nullptr};
  for (int i = 0; i < kFieldCount; ++i) {
    if (kLabels[i]) m_fields[i].label = LibraryText(kLabels[i]) + ":";
  }
  m_boldFont = GetFontCache()->GetFont(FontDesc(LibraryText("font_default"), -16, 700, 0, 0, 0, 0, 0, 0, GB2312_CHARSET));
  // The edits were created with empty rectangles and get their places here.
  LayoutFields();
  return 0;
}

// Places nothing until all five edits have windows, so a size message that comes too early does no
// harm.
void CVideoAttriWnd::LayoutFields() {
  for (Field field : {kName, kAuthor, kSubject, kKeyword, kDescription}) {
    if (!m_fields[field].edit || !m_fields[field].edit->m_hWnd) return;
  }
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  const int L = client.left;
  const int R = client.right;
  const int B = client.bottom;
  // Rows of 22 pixels from y 28; the description takes the rest of the panel.
  for (int i = kName; i <= kDesLabel; ++i) {
    // Row i spans y 28 + 22i to 50 + 22i: the name (0) 28 to 50, the description's label (7) 182
    // to 204. That is where the description box starts, so another row means moving the 204 below
    // as well.
    m_fields[i].rect = CRect(L + 50, 28 + 22 * i, R - 4, 50 + 22 * i);
  }
  m_fields[kDescription].rect = CRect(L + 4, 204, R - 4, B - 2);
  // The region of the previous layout is released before the same object takes a new one.
  m_updateRegion.DeleteObject();
  m_updateRegion.CreateRectRgnIndirect(&client);
  for (const ATTRI_FIELD& field : m_fields) {
    if (!field.edit) continue;
    // The edit sits 4 pixels inside its box, so a row of 22 pixels holds an edit 14 high and the
    // drawn frame stays visible around it.
    CRect editRect(field.rect.left + 4, field.rect.top + 4, R - 6, field.rect.bottom - 4);
    field.edit->MoveWindow(&editRect, TRUE);
    CRgn hole;
    hole.CreateRectRgnIndirect(&editRect);
    // Each edit is cut out of the full client area, so a repaint through this region does not
    // touch the text being typed.
    m_updateRegion.CombineRgn(&m_updateRegion, &hole, RGN_DIFF);
  }
}

void CVideoAttriWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutFields();
  RepaintUpdateRegion();
}

// Repaints the panel at once and not at the next idle moment, since UpdateWindow sends the paint
// message directly. Before the first layout there is no region and the whole client area is
// invalidated.
void CVideoAttriWnd::RepaintUpdateRegion() {
  if (!m_hWnd) return;
  if (m_updateRegion.GetSafeHandle()) {
    InvalidateRgn(&m_updateRegion, FALSE);
  } else {
    Invalidate(FALSE);
  }
  UpdateWindow();
}

BOOL CVideoAttriWnd::DrawPanel(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kPanelBack);
  CFont* old = m_boldFont ? dc->SelectObject(m_boldFont) : nullptr;
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  CRect title(client.left + 4, client.top, client.right, client.top + 24);
  dc->DrawText(LibraryText("str_attribute"), &title,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (old) dc->SelectObject(old);
  // The boxes are empty until LayoutFields has run; until then only the background and the title
  // are drawn.
  if (CRect(m_fields[kAuthor].rect).IsRectEmpty()) return TRUE;
  for (const ATTRI_FIELD& field : m_fields) field.Draw(dc, 4);
  return TRUE;
}

void CVideoAttriWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CBufferedDC buffer(dc, client);
  // Without a buffer nothing is drawn, and the client area is marked again so that painting is
  // retried.
  if (!buffer.IsReady()) {
    Invalidate(FALSE);
    return;
  }
  DrawPanel(&buffer.GetDC());
  buffer.Present();
  // The boxes under the edits were painted over them.
  for (Field field : {kAuthor, kSubject, kKeyword, kDescription}) {
    if (m_fields[field].edit && m_fields[field].edit->m_hWnd) m_fields[field].edit->Invalidate();
  }
}

// Returns kFieldCount as the "no field" value, so test for it before using the result as an index
// into m_fields.
CVideoAttriWnd::Field CVideoAttriWnd::TextFieldAt(CPoint point) const {
  for (Field field : {kAuthor, kSubject, kKeyword, kDescription}) {
    if (CRect(m_fields[field].rect).PtInRect(point)) return field;
  }
  return kFieldCount;
}

void CVideoAttriWnd::OnMouseMove(UINT flags, CPoint point) {
  const HCURSOR cursor = LoadCursor(nullptr, TextFieldAt(point) == kFieldCount ? IDC_ARROW : IDC_IBEAM);
  SetCursor(cursor);
  // The class cursor is changed along with the current one, because the default handling of
  // WM_SETCURSOR would otherwise put the old class cursor back at the next move.
  SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  CWnd::OnMouseMove(flags, point);
}

// Clicks on an edit go to the edit itself. This handler catches those in the margin between the
// box and its edit and passes the focus on.
void CVideoAttriWnd::OnLButtonDown(UINT flags, CPoint point) {
  const Field field = TextFieldAt(point);
  if (field != kFieldCount && m_fields[field].edit) {
    m_fields[field].edit->SetFocus();
    return;
  }
  CWnd::OnLButtonDown(flags, point);
}

LRESULT CVideoAttriWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PJEDIT_FOCUS:
      OnEditFocus(static_cast<UINT>(lParam));
      return 0;
    case WM_PJEDIT_DONE:
      OnEditDone(static_cast<UINT>(lParam));
      return 0;
    case WM_PJEDIT_KEY:
      // Escape only repaints here; nothing is saved and no state changes.
      if (wParam == VK_ESCAPE) RepaintUpdateRegion();
      return 0;
    case WM_COMMAND:
      // An IDOK command stops here and does not reach the base class.
      if (LOWORD(wParam) == IDOK) return 0;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Tab is taken before the message is dispatched, so the focused edit never receives it as input.
BOOL CVideoAttriWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    FocusNextField();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CVideoAttriWnd::FocusNextField() {
  FocusNextAttriField(GetFocus(), m_fields[kAuthor], m_fields[kSubject], m_fields[kKeyword], m_fields[kDescription]);
}

// The control ids do not follow the order of the Field enum, so the mapping is spelled out. An
// unknown id gives null, which the callers test.
ATTRI_FIELD* CVideoAttriWnd::FieldOfEdit(UINT id) {
  switch (id) {
    case kNameEditId:
      return &m_fields[kName];
    case kAuthorEditId:
      return &m_fields[kAuthor];
    case kSubjectEditId:
      return &m_fields[kSubject];
    case kKeywordEditId:
      return &m_fields[kKeyword];
    case kDescriptionEditId:
      return &m_fields[kDescription];
    default:
      return nullptr;
  }
}

void CVideoAttriWnd::OnEditFocus(UINT id) {
  ATTRI_FIELD* field = FieldOfEdit(id);
  if (!field) return;
  // State 1 lasts while the edit is in use; OnEditDone and a finished rename set it back to 0.
  field->state = 1;
  field->name.clear();
  RepaintUpdateRegion();
}

void CVideoAttriWnd::OnEditDone(UINT id) {
  if (m_path.empty()) return;
  std::error_code ec;
  // The file may have been removed since it was shown. Forgetting the path keeps texts from being
  // stored for a file that is gone. With the error_code overload a failed query counts as missing
  // and does not throw.
  if (!std::filesystem::exists(std::filesystem::path(m_path), ec)) {
    m_path.clear();
    return;
  }
  ATTRI_FIELD* field = FieldOfEdit(id);
  if (!field) return;
  const char* column = nullptr;
  switch (id) {
    case kAuthorEditId:
      column = "AUTHOR";
      break;
    case kSubjectEditId:
      column = "SUBJECT";
      break;
    case kKeywordEditId:
      column = "KEYWORD";
      break;
    case kDescriptionEditId:
      column = "DESCRIPTION";
      break;
    default:
      // Only the name edit gets this far, because FieldOfEdit has already turned away unknown ids.
      RenameShownFile();
      return;
  }
  GetSqliteDb().SetFileAttribute(m_path, column, field->edit->GetWindowText());
  field->state = 0;
  RepaintUpdateRegion();
}

void CVideoAttriWnd::RenameShownFile() {
  ATTRI_FIELD& field = m_fields[kName];
  const std::string name = TrimSpaces(field.edit->GetWindowText());
  const std::string error = CheckFileName(name);
  // The refused name stays in the edit and the focus returns to it, so the user can correct it.
  // m_path is unchanged.
  if (!error.empty()) {
    LibraryShowError(error);
    field.edit->SetFocus();
    return;
  }
  // A file without extension keeps none: a trailing "." would name another file here.
  const std::string& format = m_fields[kFormat].value;
  // For "/v/a.mp4" and the typed name "b" this gives "/v/b.mp4". A recording shown as "a" with
  // format "x.mp4" becomes "/v/b.x.mp4", so the part after the first dot survives.
  const std::string newPath = GetParentFolder(m_path) + "/" + name + (format.empty() ? "" : "." + format);
  // Leaving the name edit always leads here, also when nothing was changed, and then no rename
  // must be tried.
  if (newPath == m_path) {
    field.state = 0;
    RepaintUpdateRegion();
    return;
  }
  std::string renameError;
  // The rename carries the stored attributes to the new path itself.
  if (!RenameMediaFile(m_path, newPath, renameError)) {
    LibraryShowError(renameError);
    field.edit->SetFocus();
    return;
  }
  // The old path is copied before it is overwritten. m_path already holds the new path when the
  // hook runs, so a listener that calls GetShownPath sees the renamed file.
  const std::string oldPath = m_path;
  m_path = newPath;
  if (m_onRenamed) m_onRenamed(oldPath, newPath);
  field.state = 0;
  RepaintUpdateRegion();
}

void CVideoAttriWnd::ShowFile(const std::string& path) { ShowSplit(path, false); }
void CVideoAttriWnd::ShowRecordedFile(const std::string& path) { ShowSplit(path, true); }

void CVideoAttriWnd::ShowSplit(const std::string& path, bool splitAtFirstDot) {
  m_path = path;
  const std::string fileName = FileNameOfPath(path);
  // "lesson.1.mp4" splits into "lesson.1" and "mp4" at the last dot, but into "lesson" and "1.mp4"
  // at the first. Without a dot the whole file name is the name and the format stays empty.
  const std::size_t dot = splitAtFirstDot ? fileName.find('.') : fileName.rfind('.');
  std::string name = fileName;
  std::string format;
  if (dot != std::string::npos) {
    name = fileName.substr(0, dot);
    format = fileName.substr(dot + 1);
    // A list entry's format is its extension without any dot; a recording keeps the rest.
    if (!splitAtFirstDot) std::erase(format, '.');
  }
  m_fields[kName].value = name;
  m_fields[kFormat].value = format;
  // An empty path clears the panel: neither the file size nor the stored texts are looked up for
  // it.
  m_fields[kSize].value = path.empty() ? std::string() : FormatFileSizeShort(GetFileSize64(path));
  m_fields[kDate].value = GetFileDateText(path);
  CSqliteDb& db = GetSqliteDb();
  const std::pair<Field, const char*> kStored[] = {
      {kAuthor, "AUTHOR"}, {kSubject, "SUBJECT"}, {kKeyword, "KEYWORD"}, {kDescription, "DESCRIPTION"}};
  for (const auto& [field, column] : kStored) {
    m_fields[field].value = path.empty() ? std::string() : db.GetFileAttribute(path, column);
  }
  for (Field field : {kName, kAuthor, kSubject, kKeyword, kDescription}) {
    // Only an edit that already has a window takes the text; the value itself is kept in m_fields
    // either way.
    if (m_fields[field].edit && m_fields[field].edit->m_hWnd) m_fields[field].edit->SetWindowText(m_fields[field].value);
  }
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}
