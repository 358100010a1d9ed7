#pragma once

#include <QStringList>
#include <QStringView>

/// Splits a launch string into the program and its arguments. Blanks and tabs separate words;
/// double quotes group, so that blanks between them belong to the word, and "" inside quotes
/// stands for one double quote. Nothing else is special: backslashes, $, ;, |, * and ~ are plain
/// characters, since no shell is involved.
QStringList splitCommandLine(QStringView commandLine);

/// Joins words into a launch string that splitCommandLine splits back into the same words: a
/// word that is empty or holds a blank, a tab or a double quote is quoted, its double quotes
/// doubled.
QString joinCommandLine(const QStringList &words);
