#pragma once

class QDateEdit;
class QWidget;

// A date field of the period windows: today, "dd/MM/yyyy", with a calendar to pick from.
QDateEdit* CampoData(QWidget* pai, const char* nome);
