#pragma once

#include <QStringList>
#include <QStringView>

/// Splits a launch string into the program and its arguments. Blanks and tabs separate words;
/// double quotes group, so that blanks between them belong to the word, and "" inside quotes
/// stands for one double quote. Nothing else is special: backslashes, $, ;, |, * and ~ are plain
/// characters, since no shell is involved.
QStringList splitCommandLine(QStringView commandLine);
